#pragma once

#include <cstddef>
#include <cstdint>

// Absolute addresses in the game's process (the one game version the suite
// was built for). The match clock and both goal counts are read by the
// patcher and the recorder alike and must stay the same for both.
namespace common::game_memory {

inline constexpr std::uint32_t kStadium = 0x0091A8F8; // int32: 12 "Bayarena", 37 "Euro 3"
inline constexpr std::uint32_t kGameSpeed = 0x0091A828; // int32: 0 slow, 1 normal, 2 faster
inline constexpr std::uint32_t kDifficulty = 0x0091A7E4; // int32: 0 beginner .. 4 "Uber"
inline constexpr std::uint32_t kGameLength = 0x0091A874; // int32: as the game holds it
inline constexpr std::uint32_t kMatchState = 0x00A75734; // int32: 0 playing, 2 over
inline constexpr std::uint32_t kMatchClock = 0x00A8FFEC; // int32: seconds of game time
inline constexpr std::uint32_t kHomeTeamName = 0x00A75940; // text
inline constexpr std::uint32_t kAwayTeamName = 0x00A7B47C; // text
inline constexpr std::uint32_t kHomeGoals = 0x00A7B2B8; // int32
inline constexpr std::uint32_t kAwayGoals = 0x00A80DF4; // int32
inline constexpr std::uint32_t kEndMarker = 0x00A85E34; // float32: 14000.0 or not

// Width of a text value in the game's memory.
inline constexpr std::size_t kTextWidth = 50;

} // namespace common::game_memory
