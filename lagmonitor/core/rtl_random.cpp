/*
 * One global linear congruential state: Random steps and scales it, and Randomize seeds it from
 * the clock.
 */
#include "lagmonitor/core/rtl_random.h"

#include <chrono>

namespace lagmonitor::rtl {

std::uint32_t RandSeed = 0;

std::uint32_t Random(std::uint32_t range)
{
    RandSeed = RandSeed * 134775813u + 1u;
    // Range 10 and state 2^31 give 5.
    return static_cast<std::uint32_t>((std::uint64_t { range } * RandSeed) >> 32);
}

void Randomize()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    RandSeed = static_cast<std::uint32_t>(ticks);
}

} // namespace lagmonitor::rtl
