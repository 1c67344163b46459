#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {

// DOS file attribute bits, kept in the "user.DOSATTRIB" extended attribute the
// way Wine and Samba keep them on Linux.
enum FileAttribute : std::uint32_t {
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
};

// The attributes of a file or folder; none when it does not exist. A file
// without the extended attribute counts as archive, plus read-only when its
// owner may not write it, plus folder for a directory.
std::optional<std::uint32_t> GetFileAttributes(const std::filesystem::path& path);

// Stores the attributes (the folder bit is ignored); false when the file does
// not exist or the file system keeps no extended attributes.
bool SetFileAttributes(const std::filesystem::path& path, std::uint32_t attributes);

} // namespace platform
