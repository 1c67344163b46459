#pragma once

#include <cstdint>

// The run-time library's random generator: a 32-bit linear congruential state
// shared by the whole program.
namespace lagmonitor::rtl {

// The generator's state; set it to seed a sequence.
extern std::uint32_t RandSeed;

// Advances the state (R := R x 134775813 + 1 mod 2^32) and gives a number from
// 0 to range - 1: the upper 32 bits of range x R.
std::uint32_t Random(std::uint32_t range);

// Seeds the state from the clock: the low 32 bits of the high-resolution counter.
void Randomize();

} // namespace lagmonitor::rtl
