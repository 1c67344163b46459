#pragma once

#include <cstdint>

// Constants of the line scrambler, fixed when the program is built. The
// league's log reader holds the same four values; change them only together
// with the reader.
namespace lagmonitor {

// Seed of the run-time generator for the shuffle of the key table.
inline constexpr std::uint32_t ScrambleSeed = 0x5A17C3E9u;
// Running state at the start of every scrambler call.
inline constexpr std::uint64_t ScrambleStartValue = 0x9E3779B97F4A7C15ull;
// Multiplier and addend of the running state's update.
inline constexpr std::uint64_t ScrambleMultiplier = 6364136223846793005ull;
inline constexpr std::uint64_t ScrambleAddend = 1442695040888963407ull;

} // namespace lagmonitor
