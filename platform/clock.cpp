/*
 * Wraps the monotonic clock, thread sleep and reentrant local-time conversion in plain functions.
 */
#include "platform/clock.h"

#include <thread>

namespace platform {

std::uint64_t TickCountMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds: the part of the nanoseconds below a millisecond is dropped.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
}

void SleepMs(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::tm LocalTime(std::time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    return local;
}

} // namespace platform
