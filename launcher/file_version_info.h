#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace launcher {

// The ten standard strings of a file's version information, read once from
// the file, in this order: CompanyName, FileDescription, FileVersion,
// InternalName, LegalCopyright, LegalTrademarks, OriginalFilename,
// ProductName, ProductVersion, Comments.
class TFileVersionInfo {
public:
    static constexpr int kFieldCount = 10;
    static constexpr int kFileVersion = 2;

    // A file that does not exist (a relative name is looked up in the current
    // folder) is replaced by the running executable. Without version
    // information, or without its translation entry, all ten stay empty.
    explicit TFileVersionInfo(const std::filesystem::path& file);

    // The text of the index; index 2 and every index outside 0 to 9 give the
    // file version.
    const std::string& operator[](int index) const;

private:
    std::array<std::string, kFieldCount> fields_;
};

// The launcher's own file version as the About box, the news page and the
// update check show it: TFileVersionInfo on "HARBINET.EXE", index 2.
std::string ReadOwnFileVersion();

// The launcher's file version; empty until the main window's constructor
// sets it, set again by every update check.
extern std::string ProgramVersion;

} // namespace launcher
