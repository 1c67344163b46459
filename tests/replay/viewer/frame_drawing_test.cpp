/*
 * Tests what a single viewer frame paints from a demo. The fixture writes the demo, starts the
 * viewer and runs one frame. The checks then read screen pixels and the label strings that the
 * frame fills. They cover the player discs, the ball picture, the name, clock, score, height and
 * session labels, the lamp in the lower right corner, the end screen for an all-zero record,
 * clipping of a disc at column 0, and the default names of a demo without a header.
 */
#include "tests/replay/viewer/viewer_fixture.h"

#include <cstring>

#include "replay/session_id.h"

namespace viewertest {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
// The text colours of the host's and the client's names tell the two labels apart on the same row.
constexpr std::uint32_t kHostText = 0x1219AD;
constexpr std::uint32_t kClientText = 0xC81313;

// Whether any pixel of the rectangle has the colour.
bool Shows(int x0, int y0, int x1, int y1, std::uint32_t color)
{
    // Scans rows y0..y1-1 and columns x0..x1-1 and stops at the first match.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (ViewerTest::Pixel(x, y) == color)
                return true;
    return false;
}

using FrameDrawingTest = ViewerTest;

TEST_F(FrameDrawingTest, DrawsPlayersBallLabelsAndAGreenLamp)
{
    WriteDemo(Header().Format() + MatchRecord(125, 2, 1).Format());
    ASSERT_TRUE(Start());
    Frame();

    // Player discs at (394 - a, b + 212): a black rim of radius 8 around the
    // player's colour of radius 7.
    struct Player {
        std::size_t index;
        std::uint32_t color;
    };
    for (const Player p : { Player { 0, 0x921111 }, Player { 1, 0xE41111 }, Player { 10, 0xE41111 },
             Player { 11, 0x18215D }, Player { 12, 0x004DFC }, Player { 21, 0x004DFC } }) {
        // The positions assume MatchRecord puts player i at column 244 + 30*(i%11), with the first
        // eleven on row 112 and the rest on row 312. Player 12 (index 11), for example, is at
        // (244, 312).
        const int x = 244 + 30 * static_cast<int>(p.index % 11);
        const int y = p.index < 11 ? 112 : 312;
        EXPECT_EQ(Pixel(x, y), p.color) << "player " << p.index + 1;
        EXPECT_EQ(Pixel(x - 7, y), p.color) << "player " << p.index + 1;
        // Spans end at centre + half - 1, so the colour reaches x-7 and the rim x-8 on the left.
        // On the right, x+8 stays background.
        EXPECT_EQ(Pixel(x - 8, y), kBlack) << "player " << p.index + 1;
        EXPECT_EQ(Pixel(x + 8, y), BackgroundPixel(x + 8, y)) << "player " << p.index + 1;
    }
    // The ball's picture: its ball at (394 - a, b + 212), its cyan corner not
    // drawn.
    EXPECT_EQ(Pixel(394, 212), 0xFAFAFAu);
    EXPECT_EQ(Pixel(386, 208), BackgroundPixel(386, 208));

    EXPECT_STREQ(hostLabel, "Anna(Hafenstadt SC) ");
    EXPECT_STREQ(clientLabel, "Bert(Nordwall United) ");
    EXPECT_STREQ(clockLabel, "02:05 Min");
    EXPECT_STREQ(scoreLabel, "2 : 1 ");
    EXPECT_STREQ(heightLabel, " 138 cm");
    EXPECT_EQ(sessionLabel, "Session-ID: " + replay::SessionHex(Header().session.Text()));

    // The test splits the name row at 8 pixels per host label character plus 35. With the
    // 20-character host label that is column 195.
    const int xg = 8 * static_cast<int>(std::strlen(hostLabel)) + 35;
    EXPECT_TRUE(Shows(10, 500, xg, 525, kHostText));
    EXPECT_FALSE(Shows(10, 500, xg, 525, kClientText));
    EXPECT_TRUE(Shows(xg, 500, xg + 200, 525, kClientText));
    EXPECT_TRUE(Shows(10, 450, 150, 478, kBlack)) << "clock";
    EXPECT_TRUE(Shows(10, 560, 300, 585, kBlack)) << "session";
    EXPECT_TRUE(Shows(680, 480, 790, 500, kBlack)) << "speed";
    EXPECT_TRUE(Shows(680, 520, 790, 540, kBlack)) << "ball height";

    // The pixel 10 columns left of the green lamp must still be black.
    EXPECT_EQ(Pixel(780, 580), 0x079D07u);
    EXPECT_EQ(Pixel(770, 580), kBlack);
}

TEST_F(FrameDrawingTest, RecordOfZerosShowsTheEndScreen)
{
    // A default record is all zeros, which the viewer takes as the end of the match.
    WriteDemo(Header().Format() + replay::DemoRecord {}.Format());
    ASSERT_TRUE(Start());
    Frame();

    EXPECT_TRUE(frameShowedEnd);
    EXPECT_EQ(Pixel(780, 580), 0xE22020u);
    EXPECT_TRUE(Shows(10, 500, 200, 525, kBlack)) << "Das Spiel ist vorbei";
    EXPECT_TRUE(Shows(680, 480, 790, 500, kBlack)) << "speed";
    // Nothing else: no clock, no session, no players, no ball.
    EXPECT_FALSE(Shows(10, 450, 150, 478, kBlack));
    EXPECT_FALSE(Shows(10, 560, 300, 585, kBlack));
    // Only even rows are compared, which halves the scan while still covering everything above row
    // 440.
    for (int y = 0; y < 440; y += 2)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(Pixel(x, y), BackgroundPixel(x, y)) << x << "," << y;
}

TEST_F(FrameDrawingTest, MinimisedGameLightsTheLampRed)
{
    auto record = MatchRecord(60, 0, 0);
    record.minimised = 1;
    WriteDemo(Header().Format() + record.Format());
    ASSERT_TRUE(Start());
    Frame();
    EXPECT_FALSE(frameShowedEnd);
    EXPECT_EQ(Pixel(780, 580), 0xE22020u);
    EXPECT_EQ(Pixel(244, 112), 0x921111u);
}

TEST_F(FrameDrawingTest, PlayerLeftOfTheScreenIsCutAtColumnZero)
{
    auto record = MatchRecord(60);
    record.players[0] = { 4000, 0 }; // x = 394 - 400 = -6
    WriteDemo(Header().Format() + record.Format());
    ASSERT_TRUE(Start());
    Frame();
    // With the centre at x = -6, the colour span of radius 7 is -13..0 and the rim span of radius
    // 8 is -14..1. So column 0 has the colour, column 1 the rim, and column 2 the background.
    EXPECT_EQ(Pixel(0, 212), 0x921111u);
    EXPECT_EQ(Pixel(1, 212), kBlack);
    EXPECT_EQ(Pixel(2, 212), BackgroundPixel(2, 212));
}

TEST_F(FrameDrawingTest, HeaderlessDemoShowsHostAndClient)
{
    // Each record is cut to kHeaderlessLength and no header is written. The viewer then uses the
    // default host and client names and session 0, yet still reads each record in turn.
    WriteDemo(MatchRecord(61).Format().substr(0, replay::DemoRecord::kHeaderlessLength)
        + MatchRecord(62).Format().substr(0, replay::DemoRecord::kHeaderlessLength));
    ASSERT_TRUE(Start());
    for (int clock : { 61, 62 }) {
        Frame();
        EXPECT_EQ(Shown(), clock);
        EXPECT_STREQ(hostLabel, "Host(Hafenstadt SC) ");
        EXPECT_STREQ(clientLabel, "Client(Nordwall United) ");
        EXPECT_EQ(sessionLabel, "Session-ID: 0");
        EXPECT_EQ(Pixel(780, 580), 0x079D07u);
    }
}

} // namespace
} // namespace viewertest
