/*
 * Reads version data stored in a named section of a 64-bit ELF file. ReadSection loads the ELF
 * header, all section headers and the section-name table, then returns the bytes of the first
 * section with the wanted name. ReadVersionValue requires those bytes to start with the magic line
 * and scans the following "key=value" lines. ReadFileVersion turns the FileVersion value into four
 * numbers.
 */
#include "platform/version_resource.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kSectionName = ".harbinet_version";
constexpr std::string_view kMagic = "HARBINET-VERSION\n";

bool ReadAt(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size)
{
    // Clears eof and fail flags from an earlier short read so the seek and read can go ahead;
    // comparing gcount with size catches a short read.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

std::optional<std::string> ReadSection(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    Elf64_Ehdr header {};
    // Requires the ELF magic, the 64-bit class, section headers the size of Elf64_Shdr so the
    // vector read lines up, and a name-table index below the section count (which also rules out a
    // file with no sections).
    if (!ReadAt(in, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)
        || header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    // The name table is capped at 1 MiB (1 << 20 bytes).
    if (names.sh_size > (1u << 20))
        return std::nullopt;
    std::string nameTable(names.sh_size, '\0');
    if (!ReadAt(in, names.sh_offset, nameTable.data(), nameTable.size()))
        return std::nullopt;
    for (const Elf64_Shdr& section : sections) {
        // Skips a section whose name offset lies outside the table, one of type SHT_NOBITS (no
        // bytes in the file) and one over 64 KiB.
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS || section.sh_size > 65536)
            continue;
        // The name runs to the first NUL; c_str supplies one at the table's end even if the file
        // has none.
        if (std::string_view(nameTable.c_str() + section.sh_name) != kSectionName)
            continue;
        std::string content(section.sh_size, '\0');
        // A failed read of the matching section gives none; no later section is tried.
        if (!ReadAt(in, section.sh_offset, content.data(), content.size()))
            return std::nullopt;
        return content;
    }
    return std::nullopt;
}

// At most five digits, so the largest value, 99999, fits an int; signs and empty text are refused.
std::optional<int> Number(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string FileVersion::ToString() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "."
        + std::to_string(build);
}

std::optional<std::string> ReadVersionValue(const std::filesystem::path& file, std::string_view key)
{
    const std::optional<std::string> section = ReadSection(file);
    if (!section || !section->starts_with(kMagic))
        return std::nullopt;
    std::string_view rest = std::string_view(*section).substr(kMagic.size());
    while (!rest.empty()) {
        // Lines end at LF only, so a CR before it stays in the value; the key compares
        // case-sensitively, the first match wins and the value is everything after the first '='.
        const std::size_t end = rest.find_first_of("\n", 0);
        const std::string_view line = rest.substr(0, end);
        // A last line without an LF empties rest and ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && line.substr(0, equals) == key)
            return std::string(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& file)
{
    const std::optional<std::string> text = ReadVersionValue(file, "FileVersion");
    if (!text)
        return std::nullopt;
    int parts[4] = {};
    std::string_view rest = *text;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = rest.find('.');
        if ((i < 3) == (dot == std::string_view::npos))
            return std::nullopt;
        // For the fourth part dot is npos, so substr takes the rest of the text.
        const std::optional<int> value = Number(rest.substr(0, dot));
        if (!value)
            return std::nullopt;
        parts[i] = *value;
        rest = i < 3 ? rest.substr(dot + 1) : std::string_view();
    }
    return FileVersion { parts[0], parts[1], parts[2], parts[3] };
}

} // namespace platform
