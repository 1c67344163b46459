#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The game's memory as the stand-in holds it: the two ranges that hold every
// address the suite reads, mapped at the game's own addresses.
namespace standin {

struct Range {
    std::uint64_t begin;
    std::uint64_t end; // one past the last byte
};

inline constexpr Range kSettingsRange { 0x0091A000, 0x0091B000 };
inline constexpr Range kMatchRange { 0x009E8000, 0x00A91000 };

// Maps both ranges (read-write, zeroed) without replacing anything; returns
// an explanation when that fails, else an empty text.
std::string MapGameMemory();

// True when [address, address + width) lies inside one mapped range.
bool Inside(std::uint64_t address, std::size_t width);

} // namespace standin
