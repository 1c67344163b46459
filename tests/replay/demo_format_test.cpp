/*
 * Checks the fixed-width text that DemoHeader::Format and DemoRecord::Format produce. A header is
 * "x", then each name behind a two-digit length, then the session text; with empty names this
 * comes to 20 characters. A record is a run of five-character fields followed by a one-character
 * flag. Each field value is rounded and clamped into what fits its width. The tests pin exact
 * strings and offsets, so a changed width or field order makes them fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "replay/demo_header.h"
#include "replay/demo_record.h"

namespace {

using replay::DemoHeader;
using replay::DemoRecord;
using replay::SessionId;

// Same numbers as in the reader tests. They format as "307111905211145": group two always takes
// two digits, so 7 is written as "07", while 3 and 1 take one digit each.
const SessionId kSession { { 3, 7, 1, 11, 9, 5, 21, 11, 45 } };

TEST(DemoHeaderTest, NamesBehindTheirLengthsThenSession)
{
    // 1 + 2 + 7 + 2 + 7 + 15 = 34 characters, which is the 20 + 7 + 7 checked below.
    const DemoHeader header { "Hostman", "Clienta", kSession };
    EXPECT_EQ(header.Format(), "x07Hostman07Clienta307111905211145");
    EXPECT_EQ(header.Format().size(), 20u + 7u + 7u);
}

TEST(DemoHeaderTest, EmptyNameIsJustItsLength)
{
    // An empty host is written as "00" with nothing behind it, and the header is then "x" + "00" +
    // "02Bo" + session.
    EXPECT_EQ((DemoHeader { "", "Bo", kSession }.Format()), "x0002Bo307111905211145");
    EXPECT_EQ((DemoHeader { "", "", kSession }.Format()), "x0000307111905211145");
}

TEST(DemoHeaderTest, LongestStorableNameAndLongerOnesCut)
{
    // 99 is the largest length two digits can hold, so a 99-character name is kept whole.
    const std::string name99(99, 'n');
    EXPECT_EQ((DemoHeader { name99, "c", kSession }.Format()), "x99" + name99 + "01c307111905211145");
    // Three digits of length would put every later field out of place.
    EXPECT_EQ((DemoHeader { name99 + "extra", "c", kSession }.Format()), "x99" + name99 + "01c307111905211145");
}

// Every value differs and each lies inside its field, so any shifted field shows up at a wrong
// offset.
DemoRecord SampleRecord()
{
    DemoRecord record;
    record.clock = 7;
    record.awayGoals = 1;
    record.homeGoals = 2;
    record.homeTeamId = 1234;
    record.awayTeamId = 99999;
    record.ballHeight = 42.4f;
    record.ball = { -3.7f, 0.5f };
    for (std::size_t i = 0; i < DemoRecord::kPlayers; ++i) {
        // Player i gets 100+i and -(i+1); for example, i = 21 gives 121 and -22, which is
        // "00121-0022".
        record.players[i] = { static_cast<float>(100 + i), static_cast<float>(-(static_cast<int>(i) + 1)) };
    }
    record.minimised = 1;
    return record;
}

TEST(DemoRecordTest, KnownValuesInTheirForms)
{
    const std::string text = SampleRecord().Format();
    // Asserted first so that the substr calls below never run past a short string.
    ASSERT_EQ(text.size(), DemoRecord::kLength);
    // Clock 7, away 1, home 2, then the two team ids. Each is zero-padded to five digits, and
    // 99999 exactly fills its field.
    EXPECT_EQ(text.substr(0, 25),
        "00007000010000201234"
        "99999");
    // Floats are rounded to the nearest whole number: 42.4 gives 42, and -3.7 gives -4, written as
    // a minus sign and four digits.
    EXPECT_EQ(text.substr(25, 5), "00042"); // 42.4
    EXPECT_EQ(text.substr(30, 5), "-0004"); // -3.7
    EXPECT_EQ(text.substr(35, 5), "00000"); // 0.5 to the even neighbour
    // Player fields start at 40 and take ten characters each, so player 22 starts at 40 + 21*10 =
    // 250, and the flag sits at 260.
    EXPECT_EQ(text.substr(40, 10), "00100-0001"); // record player 1
    EXPECT_EQ(text.substr(250, 10), "00121-0022"); // record player 22
    EXPECT_EQ(text.substr(260), "1");
}

TEST(DemoRecordTest, ValuesOutsideTheirFieldsAreBroughtToTheNearestThatFits)
{
    // Each case changes one field of a default record and names the offset of the text it expects.
    struct Case {
        const char* name;
        void (*apply)(DemoRecord&);
        std::size_t offset;
        const char* expected;
    };
    // The range is -9999 to 99999. Ties round to even before the clamp, so 99999.5 becomes 100000
    // and is then cut to 99999, and -9999.5 becomes -10000 and is raised to -9999.
    const Case cases[] = {
        { "negative clock", [](DemoRecord& r) { r.clock = -1; }, 0, "00000" },
        { "huge goals", [](DemoRecord& r) { r.awayGoals = 123456; }, 5, "99999" },
        { "float below", [](DemoRecord& r) { r.ballHeight = -10000.0f; }, 25, "-9999" },
        { "float just inside", [](DemoRecord& r) { r.ballHeight = -9999.4f; }, 25, "-9999" },
        { "float tie below", [](DemoRecord& r) { r.ballHeight = -9999.5f; }, 25, "-9999" },
        { "float above", [](DemoRecord& r) { r.ball.first = 1e9f; }, 30, "99999" },
        { "float tie above", [](DemoRecord& r) { r.ball.first = 99999.5f; }, 30, "99999" },
        { "infinity", [](DemoRecord& r) { r.ball.second = -std::numeric_limits<float>::infinity(); }, 35, "-9999" },
        { "not a number", [](DemoRecord& r) { r.players[21].second = std::numeric_limits<float>::quiet_NaN(); }, 255,
            "00000" },
        { "flag other than 1", [](DemoRecord& r) { r.minimised = 5; }, 260, "1" },
    };
    // A fresh record for each case, so no earlier change leaks into a later one.
    for (const Case& c : cases) {
        DemoRecord record;
        c.apply(record);
        const std::string text = record.Format();
        ASSERT_EQ(text.size(), DemoRecord::kLength) << c.name;
        // Only as many characters as the expected text are compared; the flag case, for instance,
        // checks one character at 260.
        EXPECT_EQ(text.substr(c.offset, std::string(c.expected).size()), c.expected) << c.name;
    }
}

} // namespace
