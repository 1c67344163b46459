#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Version information compiled into a program, read back from the program's
// file by name, as other programs (the launcher) look up a file's version.
//
// A program states its version once, at namespace scope in one source file:
//     PLATFORM_VERSION_RESOURCE("FileVersion=1.5.2.0");
// The text lands in an ELF section of its own; several "Key=value" entries
// may be given separated by "\n".
#define PLATFORM_VERSION_RESOURCE(entries)                                                                             \
    extern "C" __attribute__((section(".harbinet_version"), used)) const char platform_version_resource[]              \
        = "HARBINET-VERSION\n" entries "\n"

namespace platform {

struct FileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

    std::string ToString() const; // "1.5.2.0"
    bool operator==(const FileVersion&) const = default;
};

// The value of one entry of the file's version information; none when the
// file cannot be read, carries no version information or lacks the entry.
std::optional<std::string> ReadVersionValue(const std::filesystem::path& file, std::string_view key);

// The file's "FileVersion" entry as four numbers.
std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& file);

} // namespace platform
