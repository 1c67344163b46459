#include "platform/profile.h"

#include "platform/ascii_text.h"
#include "platform/concat.h"
#include "platform/file_replace.h"
#include "platform/text_lines.h"

#include <sys/stat.h>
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
    // Room for the whole file at once: growing by each read copies it over
    // and over.
    if (struct stat status {}; ::fstat(fd.get(), &status) == 0 && status.st_size > 0)
        content.reserve(static_cast<std::size_t>(status.st_size));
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

// The section name of a header line, none for any other line. Wine takes a
// line as a header only when a "]" closes it, and the name up to the last
// "]".
std::optional<std::string_view> SectionHeader(std::string_view text)
{
    const auto trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const auto close = trimmed.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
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

std::string CutTo(std::string_view value, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    return std::string(value.substr(0, bufferSize - 1));
}

bool HoldsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

constexpr std::size_t kAdded = std::string_view::npos;

} // namespace

Profile::Profile(std::string content)
    : content_(std::move(content))
{
    Parse();
}

std::optional<Profile> Profile::Read(const std::filesystem::path& file, std::error_code& error)
{
    auto content = ReadWhole(file, error);
    if (error)
        return std::nullopt;
    return Profile(std::move(content).value_or(std::string()));
}

// A CR alone ends a line, as Windows reads these files, so that a line put
// after any line never joins a CR to the line end it adds and makes one line
// of two. Only what a reader or a writer looks up is kept: headers, keys and
// where each section's last non-blank line ends.
void Profile::Parse()
{
    lines_.clear();
    sections_.assign(1, Section {});
    sectionIndex_.clear();
    lineEnd_.clear();
    for (std::size_t at = 0; at < content_.size();) {
        const LineSpan span = LineAt(content_, at, BareCr::EndsLine);
        at = span.next;
        if (lineEnd_.empty())
            lineEnd_ = content_.substr(span.textEnd, span.next - span.textEnd);
        const std::string_view text = std::string_view(content_).substr(span.begin, span.textEnd - span.begin);
        if (text.empty())
            continue;
        if (const auto header = SectionHeader(text)) {
            sections_.push_back({ {}, span.next, {}, {} });
            // A header without a name is never found: the empty name
            // addresses the keys above the first header.
            if (!header->empty())
                sectionIndex_.emplace(AsciiLowerCase(*header), sections_.size() - 1);
            continue;
        }
        if (Trim(text).empty())
            continue;
        Section& section = sections_.back();
        section.insertAt = span.next;
        if (const auto key = KeyOf(text); key && section.keys.emplace(AsciiLowerCase(*key), lines_.size()).second)
            lines_.push_back({ span.begin, span.textEnd - span.begin, std::nullopt });
    }
    if (lineEnd_.empty())
        lineEnd_ = "\r\n";
}

std::string_view Profile::TextOf(const Line& line) const
{
    if (line.text)
        return *line.text;
    return std::string_view(content_).substr(line.begin, line.length);
}

std::optional<std::size_t> Profile::FindSection(std::string_view name) const
{
    if (name.empty())
        return 0;
    const auto found = sectionIndex_.find(AsciiLowerCase(name));
    if (found == sectionIndex_.end())
        return std::nullopt;
    return found->second;
}

const Profile::Line* Profile::FindLine(std::string_view section, std::string_view key) const
{
    const auto index = FindSection(section);
    if (!index)
        return nullptr;
    const auto& keys = sections_[*index].keys;
    const auto found = keys.find(AsciiLowerCase(key));
    return found == keys.end() ? nullptr : &lines_[found->second];
}

std::optional<std::string_view> Profile::Find(std::string_view section, std::string_view key) const
{
    const Line* line = FindLine(section, key);
    if (!line)
        return std::nullopt;
    const std::string_view text = TextOf(*line);
    auto value = Trim(text.substr(text.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string Profile::Get(
    std::string_view section, std::string_view key, std::string_view defaultValue, std::size_t bufferSize) const
{
    return CutTo(Find(section, key).value_or(defaultValue), bufferSize);
}

bool Profile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value))
        return false;
    auto sectionIndex = FindSection(section);
    if (!sectionIndex) {
        sections_.push_back({ Concat({ "[", section, "]" }), kAdded, {}, {} });
        sectionIndex = sections_.size() - 1;
        if (const auto name = SectionHeader(sections_.back().header); name && !name->empty())
            sectionIndex_.emplace(AsciiLowerCase(*name), *sectionIndex);
    }
    Section& target = sections_[*sectionIndex];
    std::string_view made;
    if (const auto found = target.keys.find(AsciiLowerCase(key)); found != target.keys.end()) {
        // The key keeps the name it has in the file.
        Line& line = lines_[found->second];
        line.text = Concat({ *KeyOf(TextOf(line)), "=", value });
        made = *line.text;
    } else {
        target.added.push_back(lines_.size());
        lines_.push_back({ kAdded, 0, Concat({ key, "=", value }) });
        made = *lines_.back().text;
        if (const auto name = KeyOf(made))
            target.keys.emplace(AsciiLowerCase(*name), lines_.size() - 1);
    }
    // A key such as "[a]" makes a line that reads as a header, which splits
    // its section: the file is read again as it now stands.
    if (SectionHeader(made)) {
        content_ = Bytes();
        Parse();
    }
    return true;
}

// The content with the changed lines in place of their old text and the
// added ones after their section's last non-blank line; the added sections
// at the end. A last line without an end gets one when a line follows it.
std::string Profile::Bytes() const
{
    std::string out;
    out.reserve(content_.size());
    std::size_t copied = 0;
    bool lastLineOpen = !content_.empty() && content_.back() != '\n' && content_.back() != '\r';
    // The file's lines and sections both come in file order.
    std::size_t line = 0;
    // Copies the content up to `at`, with the changed lines before it, and
    // ends an open last line there when a line follows.
    const auto copyTo = [&](std::size_t at, bool lineFollows) {
        for (; line < lines_.size() && lines_[line].begin < at; ++line) {
            const Line& changed = lines_[line];
            if (!changed.text)
                continue;
            out.append(content_, copied, changed.begin - copied);
            out += *changed.text;
            copied = changed.begin + changed.length;
        }
        out.append(content_, copied, at - copied);
        copied = at;
        if (lineFollows && at == content_.size() && lastLineOpen) {
            out += lineEnd_;
            lastLineOpen = false;
        }
    };
    for (const Section& section : sections_) {
        std::size_t at = content_.size();
        if (section.header.empty()) {
            if (section.added.empty())
                continue;
            at = section.insertAt;
            copyTo(at, true);
        } else {
            copyTo(at, true);
            out += section.header;
            out += lineEnd_;
        }
        // A CR alone before the LF of an empty line would make the two one
        // line end, and the empty line would go.
        const bool beforeLf = at < content_.size() && content_[at] == '\n';
        const std::string_view end = beforeLf && lineEnd_ == "\r" ? std::string_view("\r\n") : lineEnd_;
        for (const std::size_t index : section.added) {
            out += TextOf(lines_[index]);
            out += end;
        }
    }
    copyTo(content_.size(), false);
    return out;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file, std::error_code& error)
{
    const auto profile = Profile::Read(file, error);
    if (!profile)
        return CutTo(defaultValue, bufferSize);
    return profile->Get(section, key, defaultValue, bufferSize);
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
    auto profile = Profile::Read(file, error);
    if (!profile)
        return error;
    for (const ProfileWrite& write : writes) {
        if (!profile->Set(write.section, write.key, write.value))
            return std::make_error_code(std::errc::invalid_argument);
    }
    return ReplaceFileContent(file, profile->Bytes());
}

bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::filesystem::path& file)
{
    const ProfileWrite write { section, key, value };
    return !WritePrivateProfileStrings(file, std::span(&write, 1));
}

} // namespace platform
