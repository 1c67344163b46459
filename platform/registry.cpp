#include "platform/registry.h"

#include "platform/ascii_text.h"
#include "platform/concat.h"
#include "platform/file_replace.h"
#include "platform/text_lines.h"
#include "platform/windows_path.h"
#include "platform/windows_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::registry {
namespace {

using Lines = std::vector<TextLine>;

// Key paths name the same key with or without outer backslashes.
std::string NormalPath(std::string_view path)
{
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return std::string(path);
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// A character beyond ASCII as Wine writes it: a \x escape of each of its
// UTF-16 units (two for a character beyond U+FFFF), with four digits when a
// hex digit follows, which would otherwise lengthen the escape.
void AppendUnitEscapes(std::string& out, std::uint32_t codePoint, bool hexFollows)
{
    const auto append = [&](std::uint32_t unit, bool padded) {
        char escape[16];
        std::snprintf(escape, sizeof escape, padded ? "\\x%04x" : "\\x%x", static_cast<unsigned>(unit));
        out += escape;
    };
    if (codePoint < 0x10000) {
        append(codePoint, hexFollows);
        return;
    }
    append(0xD800 + ((codePoint - 0x10000) >> 10), true);
    append(0xDC00 + ((codePoint - 0x10000) & 0x3FF), true);
}

// Wine's escapes inside key paths and quoted names and values. Bytes that are
// not UTF-8 are written as they are, and read back so.
std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            if (const auto character = FirstUtf8Character(text.substr(at))) {
                at += character->length;
                AppendUnitEscapes(out, character->codePoint, at < text.size() && IsHex(text[at]));
                continue;
            }
        }
        const char c = text[at++];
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

// Reads an escaped text from position `at` up to the unescaped `end`
// character; moves `at` past it. None when the line ends first. Besides the
// C escapes, Wine writes characters beyond ASCII as \x and up to four hex
// digits, a UTF-16 unit each (read here as UTF-8), and other control
// characters as octal.
std::optional<std::string> Unescape(std::string_view line, std::size_t& at, char end)
{
    std::string out;
    Utf16ToUtf8 units;
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '\\' && at + 1 < line.size() && line[at] == 'x' && IsHex(line[at + 1])) {
            ++at;
            std::uint16_t unit = 0;
            for (int digits = 0; digits < 4 && at < line.size() && IsHex(line[at]); ++digits)
                unit = static_cast<std::uint16_t>(unit * 16 + HexValue(line[at++]));
            units.Add(out, unit);
            continue;
        }
        units.Flush(out);
        if (c == end)
            return out;
        if (c != '\\' || at >= line.size()) {
            out += c;
            continue;
        }
        const char next = line[at++];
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

// The text of a string held as hex(1) or hex(2) bytes: UTF-16LE up to the
// first zero character, as UTF-8.
std::optional<std::string> Utf16Text(std::string_view bytes)
{
    std::vector<unsigned> values;
    std::size_t at = 0;
    while (at < bytes.size()) {
        while (at < bytes.size() && (bytes[at] == ',' || bytes[at] == ' ' || bytes[at] == '\\'))
            ++at;
        if (at == bytes.size())
            break;
        if (at + 1 >= bytes.size() || !IsHex(bytes[at]) || !IsHex(bytes[at + 1]))
            return std::nullopt;
        values.push_back(static_cast<unsigned>(HexValue(bytes[at]) * 16 + HexValue(bytes[at + 1])));
        at += 2;
    }
    std::string out;
    Utf16ToUtf8 units;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        const auto unit = static_cast<std::uint16_t>(values[i] | (values[i + 1] << 8));
        if (unit == 0)
            break;
        units.Add(out, unit);
    }
    units.Flush(out);
    return out;
}

// A value line: "\"Name\"=" or "@=" (the default value, whose name is empty),
// then its data. Strings are read from "\"text\"", str(2):"text" (a string
// with variables left unexpanded) and hex(1): or hex(2): bytes; dword:,
// hex: and the other forms are not strings. A hex form may go on over the
// following lines, each line but the last ending in a backslash: `more`
// gives those lines.
template <typename MoreLines> std::optional<ValueLine> ParseValue(std::string_view line, MoreLines&& more)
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
    std::string_view data = line.substr(at + 1);
    if (data.starts_with("str(2):"))
        data.remove_prefix(7);
    if (data.starts_with('"')) {
        std::size_t from = 1;
        value.text = Unescape(data, from, '"');
    } else if (data.starts_with("hex(1):") || data.starts_with("hex(2):")) {
        std::string bytes(data.substr(7));
        while (bytes.ends_with('\\')) {
            const std::optional<std::string_view> next = more();
            if (!next)
                break;
            bytes += *next;
        }
        value.text = Utf16Text(bytes);
    }
    return value;
}

// The named value of the key in the hive's lines, whether the key exists or not.
struct Lookup {
    bool keyFound = false;
    bool valueFound = false;
    std::optional<std::string> text; // none for a value that is not a string
};

std::string ValueText(std::string_view name, std::string_view text)
{
    return platform::Concat(
        { name.empty() ? "@" : platform::Concat({ "\"", Escape(name), "\"" }), "=\"", Escape(text), "\"" });
}

std::optional<Lines> ReadHiveFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A hive without a file is an empty hive; one whose file is there but
        // cannot be read is not, or the next write would replace its keys.
        std::error_code error;
        if (std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found)
            return Lines {};
        return std::nullopt;
    }
    const std::string content { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        return std::nullopt;
    // Wine ends a line at an LF only; a CR before it is part of the line end.
    return SplitLines(content, BareCr::InLine);
}

std::optional<Lines> ReadHive(Hive hive)
{
    return ReadHiveFile(HiveFile(hive));
}

bool WriteHive(Hive hive, Lines lines)
{
    const std::filesystem::path file = HiveFile(hive);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Replaced as a whole, so a reader never sees half a file.
    return !ReplaceFileContent(file, JoinLines(lines));
}

std::optional<std::size_t> FindHeader(const Lines& lines, std::string_view path)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto header = HeaderPath(lines[i].text);
        if (header && EqualsIgnoringAsciiCase(*header, path))
            return i;
    }
    return std::nullopt;
}

bool KeyExists(const Lines& lines, std::string_view path)
{
    for (const TextLine& line : lines) {
        const auto header = HeaderPath(line.text);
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
    while (i < lines.size() && !lines[i].text.starts_with('['))
        ++i;
    return i;
}

Lookup FindValue(const Lines& lines, std::string_view path, std::string_view name)
{
    Lookup found;
    const auto header = FindHeader(lines, path);
    if (!header)
        return found;
    found.keyFound = true;
    const std::size_t end = SectionEnd(lines, *header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const auto value = ParseValue(lines[i].text, [&]() -> std::optional<std::string_view> {
            if (i + 1 >= end)
                return std::nullopt;
            return lines[++i].text;
        });
        if (value && EqualsIgnoringAsciiCase(value->name, name)) {
            found.valueFound = true;
            found.text = value->text;
            return found;
        }
    }
    return found;
}

// The Wine prefix's hive: what Windows programs of this user wrote. Read
// only; wineserver keeps it and rewrites it, so nothing of ours would stay.
// A prefix without the file has nothing to add.
Lines WineHive(Hive hive)
{
    const std::filesystem::path prefix = WinePrefix();
    if (prefix.empty())
        return {};
    return ReadHiveFile(prefix / (hive == Hive::LocalMachine ? "system.reg" : "user.reg")).value_or(Lines {});
}

// Where the key lies in the Wine prefix's hive. The suite's programs are
// 32-bit Windows programs, which in a 64-bit prefix see the machine's
// "Software" through "Software\Wow6432Node" (where the game's installer
// wrote); a 32-bit prefix has no such key and holds them in place.
std::vector<std::string> WinePaths(Hive hive, const std::string& path)
{
    constexpr std::string_view kSoftware = "Software";
    const bool software = path.size() >= kSoftware.size()
        && EqualsIgnoringAsciiCase(std::string_view(path).substr(0, kSoftware.size()), kSoftware)
        && (path.size() == kSoftware.size() || path[kSoftware.size()] == '\\');
    if (hive != Hive::LocalMachine || !software)
        return { path };
    return { "Software\\Wow6432Node" + path.substr(kSoftware.size()), path };
}

// New lines end as the file's lines do; a new hive file's as Wine's.
std::string HiveLineEnd(const Lines& lines)
{
    return FileLineEnd(lines, "\n");
}

// Adds an empty key at the end; a new hive file starts with Wine's header.
void AppendKey(Lines& lines, Hive hive, std::string_view path)
{
    const std::string end = HiveLineEnd(lines);
    if (lines.empty()) {
        lines.push_back({ "WINE REGISTRY Version 2", end });
        lines.push_back({ hive == Hive::LocalMachine ? ";; All keys relative to \\\\Machine"
                                                     : ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000",
            end });
    }
    InsertLine(lines, lines.size(), { "", end });
    lines.push_back({ platform::Concat({ "[", Escape(path), "]" }), end });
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
    if (!lines)
        return std::nullopt;
    if (KeyExists(*lines, normal))
        return Key(hive, normal);
    const Lines wine = WineHive(hive);
    for (const std::string& winePath : WinePaths(hive, normal))
        if (KeyExists(wine, winePath))
            return Key(hive, normal);
    return std::nullopt;
}

std::optional<Key> Key::Create(Hive hive, std::string_view path)
{
    const std::string normal = NormalPath(path);
    auto lines = ReadHive(hive);
    if (!lines)
        return std::nullopt;
    if (FindHeader(*lines, normal))
        return Key(hive, normal);
    // A key that Windows programs made is there already: nothing to add.
    const Lines wine = WineHive(hive);
    for (const std::string& winePath : WinePaths(hive, normal))
        if (KeyExists(wine, winePath))
            return Key(hive, normal);
    AppendKey(*lines, hive, normal);
    if (!WriteHive(hive, std::move(*lines)))
        return std::nullopt;
    return Key(hive, normal);
}

std::optional<std::string> Key::ReadString(std::string_view name) const
{
    const auto lines = ReadHive(hive_);
    if (!lines)
        return std::nullopt;
    // The suite's own value first; a key that it lacks, or a value its key
    // lacks, is looked for where Windows programs wrote it.
    Lookup own = FindValue(*lines, path_, name);
    if (own.valueFound)
        return own.text;
    const Lines wine = WineHive(hive_);
    for (const std::string& winePath : WinePaths(hive_, path_)) {
        Lookup found = FindValue(wine, winePath, name);
        if (found.valueFound)
            return found.text;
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
        const std::size_t first = i;
        const auto parsed = ParseValue((*lines)[i].text, [&]() -> std::optional<std::string_view> {
            if (i + 1 >= end)
                return std::nullopt;
            return (*lines)[++i].text;
        });
        if (parsed && EqualsIgnoringAsciiCase(parsed->name, name)) {
            // One line in place of the old value and the lines it went on
            // over, ending as the last of them did.
            (*lines)[first] = { ValueText(parsed->name, value), (*lines)[i].end };
            lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(first + 1),
                lines->begin() + static_cast<std::ptrdiff_t>(i + 1));
            return WriteHive(hive_, std::move(*lines));
        }
        // Not after a value that still goes on where the section ends (its
        // last line ends in a backslash): it would take the new line in.
        const std::string& last = (*lines)[i].text;
        if (!last.empty() && !last.ends_with('\\'))
            insertAt = i + 1;
    }
    InsertLine(*lines, insertAt, { ValueText(name, value), HiveLineEnd(*lines) });
    return WriteHive(hive_, std::move(*lines));
}

} // namespace platform::registry
