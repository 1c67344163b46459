#include "platform/profile.h"

#include "platform/ascii_text.h"
#include "platform/concat.h"
#include "platform/file_replace.h"
#include "platform/text_lines.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The file's bytes; none for a file that is not there. A file that is there
// but cannot be read (a folder, a FIFO or device, no read permission, a read
// error) gives none and the reason in `error`.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, std::error_code& error)
{
    UniqueFd fd = OpenRegularFileForReading(file, error);
    if (!fd) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            error.clear();
        return std::nullopt;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            return content;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = { errno, std::generic_category() };
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

// A CR alone ends a line, as Windows reads these files, so that the writer,
// which may put a line after any line, never joins a CR to the line end it
// adds and makes one line of two.
std::vector<TextLine> ProfileLines(std::string_view content)
{
    return SplitLines(content, BareCr::EndsLine);
}

// The section name of a header line ("[name]"), none for any other line.
std::optional<std::string_view> SectionHeader(std::string_view text)
{
    const auto trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    auto name = trimmed.substr(1);
    const auto close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return Trim(name);
}

// The key of a "key=value" line, none for comments and lines without "=".
std::optional<std::string_view> KeyOf(std::string_view text)
{
    const auto trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Trim(text.substr(0, equals));
}

// Where a section's lines lie: the header's index (none for the keys above the
// first header) and the index one past its last line.
struct SectionRange {
    std::optional<std::size_t> header;
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<SectionRange> FindSection(const std::vector<TextLine>& lines, std::string_view section)
{
    std::optional<SectionRange> found;
    if (section.empty())
        found = SectionRange { std::nullopt, 0, lines.size() };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto header = SectionHeader(lines[i].text);
        if (!header)
            continue;
        if (found) {
            found->end = i;
            return found;
        }
        if (EqualsIgnoringAsciiCase(*header, section))
            found = SectionRange { i, i + 1, lines.size() };
    }
    return found;
}

std::optional<std::size_t> FindKey(const std::vector<TextLine>& lines, const SectionRange& range, std::string_view key)
{
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const auto name = KeyOf(lines[i].text);
        if (name && EqualsIgnoringAsciiCase(*name, key))
            return i;
    }
    return std::nullopt;
}

std::string CutTo(std::string_view value, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    return std::string(value.substr(0, bufferSize - 1));
}

// The file's content with `key` in `section` set to `value`.
std::string WithKey(const std::string& content, std::string_view section, std::string_view key, std::string_view value)
{
    auto lines = ProfileLines(content);

    // New lines take the line end the file already uses; a new file gets CR LF.
    const std::string lineEnd = FileLineEnd(lines, "\r\n");

    const auto range = FindSection(lines, section);
    const auto keyLine = [&](std::string_view name) {
        std::string text(name);
        text += '=';
        text += value;
        return text;
    };

    if (range) {
        if (const auto index = FindKey(lines, *range, key)) {
            const std::string name(*KeyOf(lines[*index].text));
            lines[*index].text = keyLine(name);
        } else {
            // After the section's last non-blank line, so blank lines that
            // separate it from the next section stay where they are.
            std::size_t at = range->begin;
            for (std::size_t i = range->begin; i < range->end; ++i)
                if (!Trim(lines[i].text).empty())
                    at = i + 1;
            InsertLine(lines, at, { keyLine(key), lineEnd });
        }
    } else {
        InsertLine(lines, lines.size(), { platform::Concat({ "[", section, "]" }), lineEnd });
        lines.push_back({ keyLine(key), lineEnd });
    }
    return JoinLines(lines);
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file, std::error_code& error)
{
    const auto content = ReadWhole(file, error);
    if (!content)
        return CutTo(defaultValue, bufferSize);
    const auto lines = ProfileLines(*content);
    const auto range = FindSection(lines, section);
    if (!range)
        return CutTo(defaultValue, bufferSize);
    const auto index = FindKey(lines, *range, key);
    if (!index)
        return CutTo(defaultValue, bufferSize);

    const std::string_view text = lines[*index].text;
    auto value = Trim(text.substr(text.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return CutTo(value, bufferSize);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file)
{
    std::error_code ignored;
    return GetPrivateProfileString(section, key, defaultValue, bufferSize, file, ignored);
}

std::error_code WritePrivateProfileStrings(const std::filesystem::path& file, std::span<const ProfileWrite> writes)
{
    // A file that is there but cannot be read is not replaced: its keys would
    // be lost.
    std::error_code error;
    std::string content = ReadWhole(file, error).value_or(std::string());
    if (error)
        return error;
    for (const ProfileWrite& write : writes)
        content = WithKey(content, write.section, write.key, write.value);
    return ReplaceFileContent(file, content);
}

bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::filesystem::path& file)
{
    const ProfileWrite write { section, key, value };
    return !WritePrivateProfileStrings(file, std::span(&write, 1));
}

} // namespace platform
