#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace platform {

// Milliseconds from a monotonic clock, like the system's tick count.
std::uint64_t TickCountMs();

// Blocks the calling thread; stands in for the system's Sleep.
void SleepMs(std::uint32_t milliseconds);

// The local calendar time of the given moment (now by default).
std::tm LocalTime(std::time_t when = std::time(nullptr));

} // namespace platform
