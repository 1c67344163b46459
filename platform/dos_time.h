#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>

namespace platform {

// A local calendar time as a DOS date (high 16 bits: years since 1980, month,
// day) and DOS time (low 16 bits: hours, minutes, seconds / 2). Times before
// 1980 give 1 January 1980 00:00:00, times after 2107 the last day of 2107.
std::uint32_t DosDateTime(const std::tm& local);

// The last-write time of a file or folder, converted to local time, as
// DosDateTime gives it; none when there is no such entry.
std::optional<std::uint32_t> FileDosDateTime(const std::filesystem::path& path);

} // namespace platform
