#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "replay/demo_record.h"

namespace recordertest {

using GameValues = std::vector<std::pair<std::uint32_t, std::variant<std::int32_t, float>>>;

// A moment of a match as the game holds it: every value the recorder reads,
// each one different, so a value taken from a wrong address or put into a
// wrong field shows. `n` varies every value.
struct MatchMoment {
    std::int32_t clock = 0;
    int n = 0;

    // Values to hand to the game stand-in in one batch.
    GameValues GameMemory() const;
    // The record the recorder should make of it (minimised flag 0).
    replay::DemoRecord Expected() const;
};

// The same record as a reader gives it back: every value a whole number.
replay::DemoRecord RoundedAsRead(const replay::DemoRecord& record);

} // namespace recordertest
