/*
 * Packs a local time into the 32-bit DOS date and time and reads a file's modification time that
 * way.
 */
#include "platform/dos_time.h"

#include "platform/clock.h"

#include <sys/stat.h>

namespace platform {

std::uint32_t DosDateTime(const std::tm& local)
{
    const int year = local.tm_year + 1900;
    // Year offset 0, month 1, day 1 in the high half; time 0.
    if (year < 1980)
        return (1u << 5 | 1u) << 16;
    if (year > 2107)
        return ((127u << 9) | (12u << 5) | 31u) << 16 | (23u << 11) | (59u << 5) | 29u;
    // tm_mon counts from 0, DOS months from 1; the fields are not range-checked.
    const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // A leap second (60) still fits the five bits of seconds / 2.
    const auto time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return date << 16 | time;
}

std::optional<std::uint32_t> FileDosDateTime(const std::filesystem::path& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return DosDateTime(LocalTime(info.st_mtime));
}

} // namespace platform
