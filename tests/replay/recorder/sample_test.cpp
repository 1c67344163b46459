#include "replay/recorder/sample.h"

#include <gtest/gtest.h>

#include <optional>

#include "replay/recorder/game_reads.h"
#include "tests/replay/demo_record_expect.h"
#include "tests/replay/recorder/match_moment.h"
#include "tests/support/game/game_standin_driver.h"

namespace {

using recordertest::MatchMoment;
using replay::DemoRecord;
using replaytest::ExpectSameRecord;

TEST(RecorderSampleTest, RunningClockGivesEveryValueInItsField)
{
    testsupport::GameStandIn game;
    const MatchMoment moment { 2712, 3 };
    game.Apply(moment.GameMemory());
    const std::optional<DemoRecord> record = reelwick::takeSample();
    ASSERT_TRUE(record);
    ExpectSameRecord(*record, moment.Expected());
}

TEST(RecorderSampleTest, OnlyARunningClockIsRecorded)
{
    testsupport::GameStandIn game;
    // A valid moment is applied once, and each case overwrites only the clock, so the other fields
    // stay readable.
    game.Apply(MatchMoment { 1, 0 }.GameMemory());
    struct Case {
        std::int32_t clock;
        bool recorded;
    };
    // The cases bracket the accepted range: 0 and 7200 are rejected while 1 and 7199 are recorded,
    // and negative or far larger clocks are rejected as well.
    const Case cases[] = { { 0, false }, { 1, true }, { 2700, true }, { 7199, true }, { 7200, false }, { 90000, false },
        { -1, false } };
    for (const Case& c : cases) {
        game.SetInt(0x00A8FFEC, c.clock);
        const std::optional<DemoRecord> record = reelwick::takeSample();
        EXPECT_EQ(record.has_value(), c.recorded) << c.clock;
        if (record) {
            EXPECT_EQ(record->clock, c.clock);
        }
    }
}

TEST(RecorderSampleTest, MinimisedWindowSetsTheFlag)
{
    testsupport::GameStandIn game;
    game.Apply(MatchMoment { 60, 1 }.GameMemory());
    EXPECT_EQ(reelwick::quited(), 0);
    game.Iconify();
    EXPECT_EQ(reelwick::quited(), 1);
    std::optional<DemoRecord> record = reelwick::takeSample();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->minimised, 1);
    game.Restore();
    record = reelwick::takeSample();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->minimised, 0);
}

TEST(RecorderSampleTest, NoGameNoRecordAndANewGameIsFound)
{
    EXPECT_FALSE(reelwick::takeSample());
    EXPECT_FALSE(reelwick::readScore(0x00A8FFEC));
    EXPECT_FALSE(reelwick::readxy(0x00A08D30));
    EXPECT_EQ(reelwick::quited(), 0);
    {
        testsupport::GameStandIn game;
        game.Apply(MatchMoment { 100, 2 }.GameMemory());
        EXPECT_TRUE(reelwick::takeSample());
        game.Stop();
        EXPECT_FALSE(reelwick::takeSample());
    }
    testsupport::GameStandIn again;
    again.Apply(MatchMoment { 101, 4 }.GameMemory());
    const std::optional<DemoRecord> record = reelwick::takeSample();
    ASSERT_TRUE(record);
    ExpectSameRecord(*record, MatchMoment { 101, 4 }.Expected());
}

TEST(RecorderSampleTest, AnotherWindowWithTheTitleIsNotTheGame)
{
    // A window with the expected title but another window class must not count as the game.
    testsupport::GameStandIn other({ .windowClass = "Notepad", .title = "FIFA 07" });
    other.Apply(MatchMoment { 100, 2 }.GameMemory());
    EXPECT_FALSE(reelwick::takeSample());
}

} // namespace
