/*
 * Compares two DemoRecords with one gtest expectation per field, players included, so a failure
 * names each differing field. Floats are compared exactly; this works because the records compared
 * hold whole numbers or values rounded the same way.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "replay/demo_record.h"

namespace replaytest {

// Field by field, so a failure names the field (and the record player) that differs.
inline void ExpectSameRecord(const replay::DemoRecord& got, const replay::DemoRecord& want)
{
    EXPECT_EQ(got.clock, want.clock);
    EXPECT_EQ(got.awayGoals, want.awayGoals);
    EXPECT_EQ(got.homeGoals, want.homeGoals);
    EXPECT_EQ(got.homeTeamId, want.homeTeamId);
    EXPECT_EQ(got.awayTeamId, want.awayTeamId);
    EXPECT_EQ(got.ballHeight, want.ballHeight);
    EXPECT_EQ(got.ball.first, want.ball.first);
    EXPECT_EQ(got.ball.second, want.ball.second);
    for (std::size_t i = 0; i < replay::DemoRecord::kPlayers; ++i) {
        // Counts players from 1, as in "record player 1" in the format tests.
        EXPECT_EQ(got.players[i].first, want.players[i].first) << "record player " << i + 1;
        EXPECT_EQ(got.players[i].second, want.players[i].second) << "record player " << i + 1;
    }
    EXPECT_EQ(got.minimised, want.minimised);
}

} // namespace replaytest
