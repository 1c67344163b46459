/*
 * Reads the ten standard strings of a file's version resource. The constructor picks the file (or
 * the running executable), takes the first translation entry to name the string block, then reads
 * each key under that block into fields_; keys that are missing stay empty. ReadOwnFileVersion
 * reads FileVersion for HARBINET.EXE, and ProgramVersion holds the result once it is set.
 */
#include "launcher/file_version_info.h"

#include "platform/executable_path.h"
#include "platform/version_resource.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

namespace launcher {
namespace {

// The order sets the indices: kFileVersion, 2, is "FileVersion".
constexpr std::array<std::string_view, TFileVersionInfo::kFieldCount> kKeys = {
    "CompanyName",
    "FileDescription",
    "FileVersion",
    "InternalName",
    "LegalCopyright",
    "LegalTrademarks",
    "OriginalFilename",
    "ProductName",
    "ProductVersion",
    "Comments",
};

// The first translation entry, "LLLL CCCC" (language id and code page in
// hexadecimal), as the eight upper-case digits of the string block's name.
std::optional<std::string> StringBlockName(const std::filesystem::path& file)
{
    const std::optional<std::string> translation = platform::ReadVersionValue(file, "\\VarFileInfo\\Translation");
    if (!translation)
        return std::nullopt;
    unsigned language = 0;
    unsigned codePage = 0;
    // Both numbers must parse and fit in 16 bits; "0409 04B0" gives language 0x409 and code page
    // 0x4B0, hence the name "040904B0".
    if (std::sscanf(translation->c_str(), "%x %x", &language, &codePage) != 2 || language > 0xFFFF || codePage > 0xFFFF)
        return std::nullopt;
    // Eight digits and the terminating zero.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%04X%04X", language, codePage);
    return std::string(digits);
}

} // namespace

std::string ProgramVersion;

TFileVersionInfo::TFileVersionInfo(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path source
        = std::filesystem::is_regular_file(file, error) ? file : platform::ExecutablePath();
    const std::optional<std::string> block = StringBlockName(source);
    // Without a block name every field stays empty.
    if (!block)
        return;
    const std::string prefix = "\\StringFileInfo\\" + *block + "\\";
    for (int index = 0; index < kFieldCount; ++index) {
        // A key that cannot be read leaves its field empty.
        if (std::optional<std::string> value = platform::ReadVersionValue(source, prefix + std::string(kKeys[index])))
            fields_[index] = std::move(*value);
    }
}

const std::string& TFileVersionInfo::operator[](int index) const
{
    // Any index outside 0 to 9, such as -1 or 10, falls back to FileVersion.
    if (index < 0 || index >= kFieldCount)
        index = kFileVersion;
    return fields_[index];
}

std::string ReadOwnFileVersion()
{
    // The string is copied out before the temporary TFileVersionInfo is destroyed.
    return TFileVersionInfo("HARBINET.EXE")[TFileVersionInfo::kFileVersion];
}

} // namespace launcher
