/*
 * Tests the viewer's behaviour over many frames: one record per frame and then the end screen,
 * function keys that seek by fixed record counts or change speed, the goal sound when the score
 * rises, and following a demo that grows, moves or continues in a temp file. Each test writes
 * Match.f07d, and sometimes temp.f07d, in the fixture's folder and starts the viewer. It then
 * calls Frame, optionally with keys held down for that frame, and checks the record shown and the
 * counters and labels the frame sets. Keys act on the read position left after the frame's record,
 * so their effect shows on the next frame.
 */
#include "tests/replay/viewer/viewer_fixture.h"

#include "platform/file_attributes.h"
#include "platform/key_state.h"

namespace viewertest {
namespace {

using platform::VkF10;
using platform::VkF11;
using platform::VkF12;
using platform::VkF5;
using platform::VkF6;
using platform::VkF7;
using platform::VkF8;
using platform::VkF9;

using FrameLogicTest = ViewerTest;

TEST_F(FrameLogicTest, WholeRecordsPlayOneFrameEachThenTheEndScreen)
{
    // The records carry clocks 1 to 4, so the clock shown identifies which record was read.
    WriteDemo(Header().Format() + Records(1, 4));
    ASSERT_TRUE(Start());
    for (int clock = 1; clock <= 4; ++clock) {
        Frame();
        EXPECT_EQ(Shown(), clock);
    }
    // Every frame after the last record keeps showing the end screen.
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_TRUE(frameShowedEnd);
    }
}

TEST_F(FrameLogicTest, SeekKeysJumpFromTheRecordJustShown)
{
    struct Case {
        const char* name;
        int frame; // the record shown when the keys are down
        std::set<int> keys;
        int next; // the record the next frame shows
    };
    const Case cases[] = {
        { "F9 forward 10", 15, { VkF9 }, 26 },
        { "F8 back 10", 15, { VkF8 }, 6 },
        { "F10 forward 35", 2, { VkF10 }, 38 },
        { "F7 back 35, stopped at the first record", 20, { VkF7 }, 1 },
        { "F10 and F8 both act", 5, { VkF10, VkF8 }, 31 },
        { "F9 acts before F7", 3, { VkF9, VkF7 }, 1 },
        { "F11 forward 175", 3, { VkF11 }, 179 },
        { "F12 past the end", 3, { VkF12 }, 0 },
    };
    for (const auto& c : cases) {
        WriteDemo(Header().Format() + Records(1, 200));
        ASSERT_TRUE(Start()) << c.name;
        for (int clock = 1; clock < c.frame; ++clock)
            Frame();
        Frame(c.keys);
        EXPECT_EQ(frameRecord.clock, c.frame) << c.name;
        Frame();
        EXPECT_EQ(Shown(), c.next) << c.name;
        // Each case restarts with a fresh viewer, and started_ marks this viewer as already
        // cleaned up.
        clean_up();
        started_ = false;
    }
}

TEST_F(FrameLogicTest, SeekKeysInAHeaderlessDemoMoveByItsRecordLength)
{
    std::string records;
    for (int clock = 1; clock <= 30; ++clock)
        records += MatchRecord(clock).Format().substr(0, replay::DemoRecord::kHeaderlessLength);
    WriteDemo(records);
    ASSERT_TRUE(Start());
    for (int clock = 1; clock < 5; ++clock)
        Frame();
    // This frame shows record 5 with F9 down. The position then moves from 6 by ten headerless
    // records to 16, so seeking uses the record length of the demo's format.
    Frame({ VkF9 });
    Frame();
    EXPECT_EQ(Shown(), 16);
    Frame({ VkF8 }); // shows 17, back to the start of 8
    Frame();
    EXPECT_EQ(Shown(), 8);
}

TEST_F(FrameLogicTest, SpeedStepsSetTheWaitOfEachFrame)
{
    WriteDemo(Header().Format() + Records(1, 30));
    ASSERT_TRUE(Start());
    struct Step {
        std::set<int> keys;
        int step;
        Uint32 delay;
    };
    // Steps run from 1 to 7 with waits 600, 400, 200, 100, 66, 50 and 40, and each frame adds a
    // second wait of 100. F6 raises the step and F5 lowers it, each clamped, with F6 applied
    // first. At 7 both keys give 7 and then 6; at 1 they give 2 and then 1.
    const Step steps[] = {
        { {}, 3, 200 },
        { { VkF6 }, 4, 100 },
        { { VkF6, VkF5 }, 4, 100 },
        { { VkF6 }, 5, 66 },
        { { VkF6 }, 6, 50 },
        { { VkF6 }, 7, 40 },
        { { VkF6 }, 7, 40 },
        { { VkF6, VkF5 }, 6, 50 },
        { { VkF5 }, 5, 66 },
        { { VkF5 }, 4, 100 },
        { { VkF5 }, 3, 200 },
        { { VkF5 }, 2, 400 },
        { { VkF5 }, 1, 600 },
        { { VkF5 }, 1, 600 },
        { { VkF5, VkF6 }, 1, 600 },
    };
    for (const auto& s : steps) {
        waits_.clear();
        Frame(s.keys);
        EXPECT_EQ(speedStep, s.step);
        EXPECT_EQ(waits_, (std::vector<Uint32> { s.delay, 100 })) << "step " << s.step;
    }
}

TEST_F(FrameLogicTest, GoalSoundPlaysWhenTheScoreRises)
{
    std::string records;
    // The score rises at records 2, 4 and 5, so the count goes 0, 1, 1, 2, 3, 3; an unchanged
    // score plays nothing.
    const int goals[][2] = { { 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 1 }, { 2, 1 }, { 2, 1 } };
    for (int i = 0; i < 6; ++i)
        records += MatchRecord(i + 1, goals[i][0], goals[i][1]).Format();
    WriteDemo(Header().Format() + records);
    ASSERT_TRUE(Start());
    const int played[] = { 0, 1, 1, 2, 3, 3 };
    for (int expected : played) {
        Frame();
        EXPECT_EQ(goalSoundsPlayed, expected) << "record " << frameRecord.clock;
    }
    EXPECT_NE(scratch, nullptr);
}

TEST_F(FrameLogicTest, GoalSoundAfterForwardJumpsNotAfterBackwardOnes)
{
    // The home side scores at record 20.
    WriteDemo(Header().Format() + Records(1, 40, 20));
    ASSERT_TRUE(Start());
    for (int clock = 1; clock < 12; ++clock)
        Frame();
    // This frame shows 12 with F9 down. From 13, ten forward lands on 23, past the goal at 20, and
    // the score is higher than at 12, so the sound plays.
    Frame({ VkF9 });
    EXPECT_EQ(goalSoundsPlayed, 0);
    Frame();
    EXPECT_EQ(Shown(), 23);
    EXPECT_EQ(goalSoundsPlayed, 1) << "forward over the goal";

    Frame({ VkF8 }); // shows 24, back to 15
    Frame();
    EXPECT_EQ(Shown(), 15);
    EXPECT_EQ(goalSoundsPlayed, 1) << "backward over the goal";
    // From 15 the score is back to 0:0, so reaching the goal at 20 again counts as a rise.
    for (int clock = 16; clock <= 20; ++clock)
        Frame();
    EXPECT_EQ(goalSoundsPlayed, 2) << "the goal played again";
}

TEST_F(FrameLogicTest, GoalSoundAgainAfterTheEndOfTheFile)
{
    WriteDemo(Header().Format() + MatchRecord(1, 1, 0).Format());
    ASSERT_TRUE(Start());
    Frame();
    EXPECT_EQ(goalSoundsPlayed, 1);
    Frame();
    EXPECT_TRUE(frameShowedEnd);
    // Even after the end screen, the appended 1:0 record plays the sound again, although the last
    // record shown before it was also 1:0.
    AppendDemo(MatchRecord(2, 1, 0).Format());
    Frame();
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(goalSoundsPlayed, 2);
}

TEST_F(FrameLogicTest, MissingSoundIsTriedAgainAtTheNextGoal)
{
    // With jubel.wav removed the first goal stays silent. Copying the file back before the second
    // goal makes that goal play, so a failed load is tried again.
    std::filesystem::remove("jubel.wav");
    WriteDemo(Header().Format() + MatchRecord(1, 1, 0).Format() + MatchRecord(2, 2, 0).Format());
    ASSERT_TRUE(Start());
    Frame();
    EXPECT_EQ(goalSoundsPlayed, 0);
    std::filesystem::copy_file(std::filesystem::path(VIEWER_DATA_SOURCE) / "jubel.wav", "jubel.wav");
    Frame();
    EXPECT_EQ(goalSoundsPlayed, 1);
}

TEST_F(FrameLogicTest, SessionLabelTellsValidFromInvalid)
{
    auto header = Header();
    header.session.numbers[7] = 45; // 4 x 11 is 44
    WriteDemo(header.Format() + Records(1, 1));
    ASSERT_TRUE(Start());
    // An invalid session still shows its hex, with "INVALID " in front.
    EXPECT_EQ(sessionLabel, "INVALID Session-ID: " + replay::SessionHex(header.session.Text()));
}

TEST_F(FrameLogicTest, LongNamesAreShownCutAndLabelsBounded)
{
    const std::string host(25, 'h');
    // The host name announced as 25 characters is kept as 19 in heimn. Record 1 is still read in
    // place, so all 25 were consumed. The host label is bounded at 79 characters: 19 name
    // characters plus "(" leave 59 for the team name and no room for ")". Team 99 shows as
    // unknown.
    WriteDemo(Header(host, "Client2").Format() + MatchRecord(1, 0, 0, 7, 99).Format());
    ASSERT_TRUE(Start());
    Frame();
    EXPECT_EQ(Shown(), 1) << "every announced name character was read";
    EXPECT_EQ(std::string(heimn), std::string(19, 'h'));
    std::string teamSeven;
    for (int i = 0; i < 30; ++i)
        teamSeven += "Langername";
    EXPECT_EQ(std::string(hostLabel), std::string(19, 'h') + "(" + teamSeven.substr(0, 79 - 20));
    EXPECT_STREQ(clientLabel, "Client2(unknown Team) ");
}

TEST_F(FrameLogicTest, FollowsATempFileWithTheArchiveAttributeAlone)
{
    const std::string header = Header().Format();
    WriteDemo(header + Records(1, 2));
    // Both files start the same. After Match.f07d ends, the viewer reads on from temp.f07d at the
    // same position while that file carries only the archive attribute, and it changes neither
    // file's attributes.
    WriteDemo(header + Records(1, 2), "temp.f07d");
    ASSERT_TRUE(Start());
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(frameShowedEnd);

    AppendDemo(Records(3, 4), "temp.f07d");
    Frame();
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(platform::GetFileAttributes("temp.f07d"), platform::AttrArchive);
    EXPECT_EQ(platform::GetFileAttributes("Match.f07d"), platform::AttrArchive) << "no hidden mark";
    Frame();
    EXPECT_EQ(Shown(), 4);

    // Read-only, or hidden: left alone.
    for (std::uint32_t attributes : { platform::AttrArchive | platform::AttrReadOnly,
             platform::AttrArchive | platform::AttrHidden, std::uint32_t { 0 } }) {
        // With read-only, hidden or no attributes, temp.f07d is not followed even though it grows.
        ASSERT_TRUE(platform::SetFileAttributes("temp.f07d", attributes));
        AppendDemo(Records(5, 5), "temp.f07d");
        Frame();
        EXPECT_TRUE(frameShowedEnd) << attributes;
    }
}

TEST_F(FrameLogicTest, RecordCutByTheEndOfTheFileIsReadWholeOnceItGrew)
{
    const std::string third = MatchRecord(3, 1, 0).Format();
    // A record cut after 100 characters is not shown. Once the rest arrives, record 3 is read
    // whole from its start, including its last player field and its goal.
    WriteDemo(Header().Format() + Records(1, 2) + third.substr(0, 100));
    ASSERT_TRUE(Start());
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(frameShowedEnd);
    EXPECT_EQ(goalSoundsPlayed, 0);
    AppendDemo(third.substr(100) + Records(4, 4));
    Frame();
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(frameRecord.players[21].second, MatchRecord(3).players[21].second);
    EXPECT_EQ(goalSoundsPlayed, 1);
    Frame();
    EXPECT_EQ(Shown(), 4);
}

TEST_F(FrameLogicTest, DemoThatVanishesKeepsItsPlace)
{
    // After the file is renamed away the frame shows the end screen. Once the file is back, record
    // 3 follows, so the read position was kept.
    WriteDemo(Header().Format() + Records(1, 5));
    ASSERT_TRUE(Start());
    Frame();
    Frame();
    std::filesystem::rename("Match.f07d", "away.f07d");
    Frame();
    EXPECT_TRUE(frameShowedEnd);
    std::filesystem::rename("away.f07d", "Match.f07d");
    Frame();
    EXPECT_EQ(Shown(), 3);
}

TEST_F(FrameLogicTest, RefreshWithAnotherHeaderKeepsTheNamesReadAtTheStart)
{
    // The names come from Match.f07d's header at Start. Record 2 comes from temp.f07d, whose
    // header names other players, and the labels stay unchanged.
    WriteDemo(Header("Anna", "Bert").Format() + Records(1, 1));
    WriteDemo(Header("Carl", "Dora").Format() + Records(1, 3), "temp.f07d");
    ASSERT_TRUE(Start());
    Frame();
    Frame();
    EXPECT_EQ(Shown(), 2);
    EXPECT_STREQ(hostLabel, "Anna(Hafenstadt SC) ");
}

TEST_F(FrameLogicTest, StartFailsWithoutTheDemoOrTheAssets)
{
    // Start must fail without the demo file and, separately, when the font is removed even though
    // the demo exists.
    EXPECT_FALSE(Start()) << "no Match.f07d";
    clean_up();
    started_ = false;

    WriteDemo(Header().Format() + Records(1, 1));
    std::filesystem::remove("verdana.ttf");
    EXPECT_FALSE(Start()) << "no font";
}

TEST_F(FrameLogicTest, RunsWithoutABallPicture)
{
    // Without ball.png the viewer still starts and shows the record, leaving the ball's place as
    // background.
    std::filesystem::remove("ball.png");
    WriteDemo(Header().Format() + Records(1, 1));
    ASSERT_TRUE(Start());
    Frame();
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Pixel(394, 212), BackgroundPixel(394, 212));
}

} // namespace
} // namespace viewertest
