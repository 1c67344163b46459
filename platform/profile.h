#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// INI ("profile") files read and written one key per call, the file opened and
// closed each time. Section and key names compare ignoring ASCII case; the
// empty section name addresses the keys above the first section header. Lines
// end in CR LF, LF or a CR alone.

// The value of `key` in `section`, cut to bufferSize - 1 characters; the
// default (cut the same way) when the file, the section or the key is missing.
// Blanks around the value are dropped, and so is one pair of quotes that
// encloses it. A file that is there but cannot be read (a folder, a FIFO or
// device, no read permission, a read error) gives the default too, and the
// reason in `error` (cleared otherwise), for the caller to report as it
// reports a failed write.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file, std::error_code& error);

// The same for a caller that reports no failure: a file that cannot be read
// gives the default, as on Windows.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
    std::size_t bufferSize, const std::filesystem::path& file);

// Sets `key` in `section` to `value`, written exactly. A missing file, section
// or key is added; every other line stays as it was, and so do the file's line
// ends (CR LF for a new file). The file is replaced as a whole
// (platform/file_replace.h): a failed write leaves it as it was. False when
// the file cannot be read or written.
bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::filesystem::path& file);

// One key of several written together.
struct ProfileWrite {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Sets the keys in order, giving the bytes that as many calls of
// WritePrivateProfileString would, but writes the file once: every key is
// written or none. The error tells why not (empty on success).
std::error_code WritePrivateProfileStrings(const std::filesystem::path& file, std::span<const ProfileWrite> writes);

} // namespace platform
