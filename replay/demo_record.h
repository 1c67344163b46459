#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

// Two ground coordinates of the ball or a player, in the order a record holds
// them: the value at the position's address + 8, then the value at + 0.
struct GroundPosition {
    float first = 0.0f;
    float second = 0.0f;
};

// One sample of a running match: 53 fixed-width fields without separators.
struct DemoRecord {
    static constexpr std::size_t kPlayers = 22;
    static constexpr std::size_t kFieldWidth = 5;
    // 52 fields of five characters plus the one-character minimised flag.
    static constexpr std::size_t kLength = 261;
    // The header-less form has no minimised flag.
    static constexpr std::size_t kHeaderlessLength = 260;

    std::int32_t clock = 0;
    std::int32_t awayGoals = 0;
    std::int32_t homeGoals = 0;
    std::int32_t homeTeamId = 0;
    std::int32_t awayTeamId = 0;
    float ballHeight = 0.0f;
    GroundPosition ball;
    std::array<GroundPosition, kPlayers> players {}; // record order
    std::int32_t minimised = 0;

    // The record as written: "%.5d" five times, "%05.0f" 47 times, "%.1d".
    // A value that would not fit its field is brought to the nearest value
    // that does (integers 0..99999, floats -9999..99999, a value that is not
    // a number 0, the flag 0 or 1), so the result is always kLength long.
    std::string Format() const;
};

// The game slot of each record player: record players 1 to 11 are slots 11 to
// 21 (one team), record players 12 to 22 are slots 0 to 10 (the other) in the
// game's own order.
inline constexpr std::array<int, DemoRecord::kPlayers> kRecordPlayerSlots { 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    0, 2, 3, 1, 4, 6, 5, 7, 9, 8, 10 };

} // namespace replay
