#pragma once

#include <array>
#include <cstdint>

#include "common/game_memory_map.h"
#include "replay/demo_record.h"

// Where the recorder finds each value of a record in the game's memory.
namespace reelwick {

inline constexpr std::uint32_t kClockAddress = common::game_memory::kMatchClock;
inline constexpr std::uint32_t kAwayGoalsAddress = common::game_memory::kAwayGoals;
inline constexpr std::uint32_t kHomeGoalsAddress = common::game_memory::kHomeGoals;
inline constexpr std::uint32_t kHomeTeamIdAddress = 0x00A7B234;
inline constexpr std::uint32_t kAwayTeamIdAddress = 0x00A7B420;
inline constexpr std::uint32_t kBallHeightAddress = 0x00A85E2C;
inline constexpr std::uint32_t kBallPositionAddress = 0x00A08D30;

// The first ground value of a position lies 8 bytes past it, the second at it.
inline constexpr std::uint32_t kFirstGroundOffset = 8;

// The game's 22 player records follow each other at a fixed stride; slot 9
// keeps its position 0x40 further on than the stride would put it.
inline constexpr std::uint32_t kFirstPlayerPosition = 0x009E8F90;
inline constexpr std::uint32_t kPlayerStride = 0x11D0;
inline constexpr std::uint32_t kSlot9Position = 0x009F3020;

constexpr std::uint32_t PlayerPositionAddress(int slot)
{
    return slot == 9 ? kSlot9Position : kFirstPlayerPosition + static_cast<std::uint32_t>(slot) * kPlayerStride;
}

// A match clock in this range means a match is running and gets recorded.
inline constexpr std::int32_t kFirstRecordedSecond = 1;
inline constexpr std::int32_t kLastRecordedSecond = 7199;

} // namespace reelwick
