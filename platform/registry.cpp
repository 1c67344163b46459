#include "platform/registry.h"

#include "platform/ascii_text.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform::registry {
namespace {

using Lines = std::vector<std::string>;

// Key paths name the same key with or without outer backslashes.
std::string NormalPath(std::string_view path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

// Wine's escapes inside key paths and quoted names and values. Bytes beyond
// ASCII are written as they are (UTF-8).
std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control characters as three octal digits, which no
            // following digit can lengthen.
            if (static_cast<unsigned char>(c) < 0x20) {
                const auto byte = static_cast<unsigned char>(c);
                out += '\\';
                out += static_cast<char>('0' + (byte >> 6));
                out += static_cast<char>('0' + ((byte >> 3) & 7));
                out += static_cast<char>('0' + (byte & 7));
            } else {
                out += c;
            }
        }
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Reads an escaped text from position `at` up to the unescaped `end`
// character; moves `at` past it. None when the line ends first. Besides the
// C escapes, Wine writes characters beyond ASCII as \x and up to four hex
// digits (read here as UTF-8) and other control characters as octal.
std::optional<std::string> Unescape(std::string_view line, std::size_t& at, char end)
{
    std::string out;
    while (at < line.size()) {
        const char c = line[at++];
        if (c == end)
            return out;
        if (c != '\\' || at >= line.size()) {
            out += c;
            continue;
        }
        const char next = line[at++];
        if (next == 'x' && at < line.size() && IsHex(line[at])) {
            std::uint32_t code = 0;
            for (int digits = 0; digits < 4 && at < line.size() && IsHex(line[at]); ++digits)
                code = code * 16 + static_cast<std::uint32_t>(HexValue(line[at++]));
            AppendUtf8(out, code);
            continue;
        }
        if (next >= '0' && next <= '7') {
            int code = next - '0';
            for (int digits = 1; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++digits)
                code = code * 8 + (line[at++] - '0');
            out += static_cast<char>(code);
            continue;
        }
        switch (next) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'v':
            out += '\v';
            break;
        case 'f':
            out += '\f';
            break;
        case 'r':
            out += '\r';
            break;
        case 'e':
            out += '\x1b';
            break;
        default:
            out += next;
        }
    }
    return std::nullopt;
}

// The key path of a "[Key\\Path] timestamp" line.
std::optional<std::string> HeaderPath(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    std::size_t at = 1;
    auto path = Unescape(line, at, ']');
    if (!path)
        return std::nullopt;
    return NormalPath(*path);
}

struct ValueLine {
    std::string name;
    std::optional<std::string> text; // none for values that are not strings
};

// A "\"Name\"=\"value\"" or "@=\"value\"" line; the default value's name is empty.
std::optional<ValueLine> ParseValue(std::string_view line)
{
    ValueLine value;
    std::size_t at = 0;
    if (line.starts_with("@=")) {
        at = 1;
    } else if (line.starts_with('"')) {
        at = 1;
        auto name = Unescape(line, at, '"');
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    } else {
        return std::nullopt;
    }
    if (at >= line.size() || line[at] != '=')
        return std::nullopt;
    ++at;
    if (at < line.size() && line[at] == '"') {
        ++at;
        value.text = Unescape(line, at, '"');
    }
    return value;
}

std::string ValueText(std::string_view name, std::string_view text)
{
    const std::string left = name.empty() ? std::string("@") : "\"" + Escape(name) + "\"";
    return left + "=\"" + Escape(text) + "\"";
}

std::optional<Lines> ReadHive(Hive hive)
{
    const std::filesystem::path file = HiveFile(hive);
    std::ifstream in(file, std::ios::binary);
    Lines lines;
    if (!in) {
        // A hive without a file is an empty hive; one whose file is there but
        // cannot be read is not, or the next write would replace its keys.
        std::error_code error;
        if (std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found)
            return lines;
        return std::nullopt;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad())
        return std::nullopt;
    return lines;
}

bool WriteHive(Hive hive, Lines lines)
{
    const std::filesystem::path file = HiveFile(hive);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Written beside the hive and renamed over it, so a reader never sees
    // half a file.
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const std::string& line : lines)
            out << line << '\n';
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::optional<std::size_t> FindHeader(const Lines& lines, std::string_view path)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto header = HeaderPath(lines[i]);
        if (header && EqualsIgnoringAsciiCase(*header, path))
            return i;
    }
    return std::nullopt;
}

bool KeyExists(const Lines& lines, std::string_view path)
{
    for (const std::string& line : lines) {
        const auto header = HeaderPath(line);
        if (!header)
            continue;
        if (EqualsIgnoringAsciiCase(*header, path))
            return true;
        if (header->size() > path.size() && (*header)[path.size()] == '\\'
            && EqualsIgnoringAsciiCase(std::string_view(*header).substr(0, path.size()), path))
            return true;
    }
    return false;
}

// The first line after the key's section.
std::size_t SectionEnd(const Lines& lines, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < lines.size() && !lines[i].starts_with('['))
        ++i;
    return i;
}

// Adds an empty key at the end; a new hive file starts with Wine's header.
void AppendKey(Lines& lines, Hive hive, std::string_view path)
{
    if (lines.empty()) {
        lines.push_back("WINE REGISTRY Version 2");
        lines.push_back(hive == Hive::LocalMachine ? ";; All keys relative to \\\\Machine"
                                                   : ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000");
    }
    lines.push_back("");
    lines.push_back("[" + Escape(path) + "]");
}

} // namespace

std::filesystem::path Folder()
{
    if (const char* dir = std::getenv("HARBINET_REGISTRY_DIR"); dir && *dir)
        return dir;
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = std::filesystem::temp_directory_path();
    return config / "harbinet07" / "registry";
}

std::filesystem::path HiveFile(Hive hive)
{
    return Folder() / (hive == Hive::LocalMachine ? "system.reg" : "user.reg");
}

Key::Key(Hive hive, std::string path)
    : hive_(hive)
    , path_(std::move(path))
{
}

std::optional<Key> Key::Open(Hive hive, std::string_view path)
{
    const std::string normal = NormalPath(path);
    const auto lines = ReadHive(hive);
    if (!lines || !KeyExists(*lines, normal))
        return std::nullopt;
    return Key(hive, normal);
}

std::optional<Key> Key::Create(Hive hive, std::string_view path)
{
    const std::string normal = NormalPath(path);
    auto lines = ReadHive(hive);
    if (!lines)
        return std::nullopt;
    if (!FindHeader(*lines, normal)) {
        AppendKey(*lines, hive, normal);
        if (!WriteHive(hive, std::move(*lines)))
            return std::nullopt;
    }
    return Key(hive, normal);
}

std::optional<std::string> Key::ReadString(std::string_view name) const
{
    const auto lines = ReadHive(hive_);
    if (!lines)
        return std::nullopt;
    const auto header = FindHeader(*lines, path_);
    if (!header)
        return std::nullopt;
    const std::size_t end = SectionEnd(*lines, *header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const auto value = ParseValue((*lines)[i]);
        if (value && EqualsIgnoringAsciiCase(value->name, name))
            return value->text;
    }
    return std::nullopt;
}

bool Key::WriteString(std::string_view name, std::string_view value) const
{
    auto lines = ReadHive(hive_);
    if (!lines)
        return false;
    auto header = FindHeader(*lines, path_);
    if (!header) {
        AppendKey(*lines, hive_, path_);
        header = lines->size() - 1;
    }
    const std::size_t end = SectionEnd(*lines, *header);
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        const std::string& line = (*lines)[i];
        const auto parsed = ParseValue(line);
        if (parsed && EqualsIgnoringAsciiCase(parsed->name, name)) {
            (*lines)[i] = ValueText(parsed->name, value);
            return WriteHive(hive_, std::move(*lines));
        }
        if (!line.empty())
            insertAt = i + 1;
    }
    lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(insertAt), ValueText(name, value));
    return WriteHive(hive_, std::move(*lines));
}

} // namespace platform::registry
