/*
 * Tests drawcircle, which fills a disc on the viewer's screen. Each test clears the screen to 0,
 * draws, and records for every painted row its first column, last column and pixel count. The
 * expected spans describe a row-by-row fill: the half width is a square root cut toward zero, the
 * span runs from centre minus half to centre plus half minus one, and the disc is clipped at all
 * four screen edges.
 */
#include "tests/replay/viewer/viewer_fixture.h"

#include <map>
#include <utility>

namespace viewertest {
namespace {

// This colour differs from the cleared screen, so every nonzero pixel comes from a disc, and
// Painted checks that each one has exactly this colour.
constexpr Uint32 kInk = 0x123456;

// The painted columns of each row: first column, last column, count.
struct Span {
    int first;
    int last;
    int count;
    bool operator==(const Span&) const = default;
};

class DrawCircleTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        ASSERT_TRUE(init()) << SDL_GetError();
        started_ = true;
        SDL_FillRect(screen, nullptr, 0);
    }

    static std::map<int, Span> Painted()
    {
        std::map<int, Span> rows;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (Pixel(x, y) == 0)
                    continue;
                EXPECT_EQ(Pixel(x, y), kInk);
                // try_emplace keeps a row's first column from its first hit, and later hits only
                // move last and raise count. A gap in a row would show as a count below last -
                // first + 1.
                auto [it, added] = rows.try_emplace(y, Span { x, x, 0 });
                it->second.last = x;
                ++it->second.count;
            }
        return rows;
    }
};

TEST_F(DrawCircleTest, RadiusEightCoversRowsThreeToSeventeen)
{
    drawcircle(10, 10, 8, kInk);
    const auto rows = Painted();
    // Half widths of the rows 3 to 17: the square root cut toward zero.
    const int halves[] = { 3, 5, 6, 6, 7, 7, 7, 8, 7, 7, 7, 6, 6, 5, 3 };
    ASSERT_EQ(rows.size(), std::size(halves));
    for (int i = 0; i < static_cast<int>(std::size(halves)); ++i) {
        const int row = 3 + i;
        ASSERT_TRUE(rows.count(row)) << row;
        // Row 3 lies 7 from the centre: sqrt(64 - 49) = 3.87 cuts to 3, giving columns 7 to 12,
        // six pixels. Rows 2 and 18 lie 8 away with half width 0, so they paint nothing.
        EXPECT_EQ(rows.at(row), (Span { 10 - halves[i], 10 + halves[i] - 1, 2 * halves[i] })) << "row " << row;
    }
    EXPECT_EQ(rows.at(10), (Span { 2, 17, 16 }));
}

TEST_F(DrawCircleTest, SmallAndEmptyDiscs)
{
    drawcircle(50, 40, 1, kInk);
    // Radius 1 paints only the centre row, with half width 1: columns 49 and 50.
    EXPECT_EQ(Painted(), (std::map<int, Span> { { 40, { 49, 50, 2 } } }));

    SDL_FillRect(screen, nullptr, 0);
    drawcircle(50, 40, 0, kInk);
    // Zero and negative radii must paint nothing.
    drawcircle(50, 40, -3, kInk);
    EXPECT_TRUE(Painted().empty());
}

TEST_F(DrawCircleTest, DiscsAreCutAtTheScreenEdges)
{
    struct Case {
        const char* name;
        int x, y;
        int row; // a row to look at
        Span expected; // its span
        std::size_t rows;
    };
    const Case cases[] = {
        { "centre left of the screen", -3, 100, 100, { 0, 4, 5 }, 13 },
        { "span past column 799", 795, 100, 100, { 787, 799, 13 }, 15 },
        { "rows above row 0", 100, 2, 0, { 93, 106, 14 }, 10 },
        { "rows below row 599", 100, 597, 599, { 93, 106, 14 }, 10 },
        { "wholly right of the screen", 820, 100, -1, {}, 0 },
        { "wholly left of the screen", -30, 100, -1, {}, 0 },
    };
    for (const auto& c : cases) {
        SDL_FillRect(screen, nullptr, 0);
        drawcircle(c.x, c.y, 8, kInk);
        const auto rows = Painted();
        EXPECT_EQ(rows.size(), c.rows) << c.name;
        if (c.row >= 0) {
            ASSERT_TRUE(rows.count(c.row)) << c.name;
            EXPECT_EQ(rows.at(c.row), c.expected) << c.name;
        }
    }
}

} // namespace
} // namespace viewertest
