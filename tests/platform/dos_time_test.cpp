/*
 * Checks that platform::DosDateTime packs a local broken-down time into a 32-bit value with the
 * date in the high half and the time in the low half. It also checks that FileDosDateTime gives
 * that same value for a file's last write time, and nothing once the file is removed.
 */
#include "platform/dos_time.h"

#include "tests/support/local_time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::LocalTm;

TEST(DosTime, PacksDateHighAndTimeLow)
{
    // Worked case: 1980-01-01 00:00:00 packs as date (0<<9)|(1<<5)|1 = 0x0021 and time 0, giving
    // 0x00210000. 1979 is expected to clamp to this value, and 2108 to the value for 2107-12-31
    // 23:59:58.
    const std::pair<std::tm, std::uint32_t> cases[] = {
        { LocalTm(2007, 4, 15, 1, 51, 43), 0x368F0E75 },
        { LocalTm(1980, 1, 1, 0, 0, 0), 0x00210000 },
        { LocalTm(1979, 12, 31, 23, 59, 59), 0x00210000 },
        { LocalTm(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D },
        { LocalTm(2108, 1, 1, 0, 0, 0), 0xFF9FBF7D },
    };
    for (const auto& [local, expected] : cases)
        EXPECT_EQ(platform::DosDateTime(local), expected) << local.tm_year + 1900;
}

TEST(DosTime, FileTimeIsTheLocalLastWriteTime)
{
    const auto file = std::filesystem::temp_directory_path() / ("dos-time-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    // A fixed past time, set explicitly, makes the expected value independent of when the file was
    // actually written.
    const std::time_t when = std::time(nullptr) - 86400 * 400;
    std::filesystem::last_write_time(
        file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    std::tm local {};
    localtime_r(&when, &local);
    EXPECT_EQ(platform::FileDosDateTime(file), platform::DosDateTime(local));
    std::filesystem::remove(file);
    // Once the file is gone, the result tests false, so the call reports absence rather than a
    // value.
    EXPECT_FALSE(platform::FileDosDateTime(file));
}

} // namespace
