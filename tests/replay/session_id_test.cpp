/*
 * Tests the nine-number session id. The first six numbers are three factor pairs and the last
 * three are their products. Text writes the numbers with fixed widths as fifteen characters, Parse
 * reads them back by position, and IsValid checks each product. Generate builds an id from a seed.
 * SessionNumber and SessionHex reduce the text to a 32-bit value and its hex, which the recorder
 * and the viewer both display.
 */
#include "replay/session_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using replay::SessionId;

TEST(SessionIdTest, TextWritesFactorsAndProductsWithFixedWidths)
{
    // Widths are one digit for each first factor and two for each second factor and each product,
    // so 3,07,1,11,9,05,21,11,45 make 15 digits.
    const SessionId id { { 3, 7, 1, 11, 9, 5, 21, 11, 45 } };
    EXPECT_EQ(id.Text(), "307111905211145");
    EXPECT_TRUE(id.IsValid());
}

TEST(SessionIdTest, ValidationOfSessionTexts)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        { "307111905211145", true }, // 3*07=21, 1*11=11, 9*05=45
        { "307111905211146", false }, // last product off by one
        { "307111905201145", false }, // first product off
        { "307111905211045", false }, // middle product off
        { "3ab111905001145", true }, // a group of letters counts 0, and 3*0 = 0
        { "3ab111905011145", false }, // 3*0 != 1
        { "000000000000000", true }, { "", true }, // nothing there: all groups 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionId::Parse(c.text).IsValid(), c.valid) << c.text;
    }
}

TEST(SessionIdTest, ParseReadsGroupsLikeRecordFields)
{
    // Groups are cut by position, not by separators. This text splits into 3, "ab", 1, " 1", 9,
    // "-1", 21, 11 and 45, so a space pads a group and a minus sign makes it negative.
    const SessionId id = SessionId::Parse("3ab1 19-1211145");
    EXPECT_EQ(id.numbers[0], 3);
    EXPECT_EQ(id.numbers[1], 0); // "ab"
    EXPECT_EQ(id.numbers[2], 1);
    EXPECT_EQ(id.numbers[3], 1); // " 1"
    EXPECT_EQ(id.numbers[4], 9);
    EXPECT_EQ(id.numbers[5], -1); // "-1"
    EXPECT_EQ(id.numbers[6], 21);
}

TEST(SessionIdTest, GeneratedSessionsAreAlwaysValidFifteenDigits)
{
    // For every one of 5000 seeds the id must be 15 plain digits and pass IsValid both directly
    // and after Parse. First factors must lie in 1..kFactorBoundA and second factors in
    // 1..kFactorBoundB.
    for (std::uint32_t seed = 0; seed < 5000; ++seed) {
        const SessionId id = SessionId::Generate(seed);
        const std::string text = id.Text();
        ASSERT_EQ(text.size(), 15u) << text;
        ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
        ASSERT_TRUE(id.IsValid()) << text;
        ASSERT_TRUE(SessionId::Parse(text).IsValid()) << text;
        for (int factor : { id.numbers[0], id.numbers[2], id.numbers[4] }) {
            ASSERT_GE(factor, 1);
            ASSERT_LE(factor, SessionId::kFactorBoundA);
        }
        for (int factor : { id.numbers[1], id.numbers[3], id.numbers[5] }) {
            ASSERT_GE(factor, 1);
            ASSERT_LE(factor, SessionId::kFactorBoundB);
        }
    }
}

// The largest factors the generator draws still give a session of fifteen
// digits that reads back as itself, and the generator does draw them.
TEST(SessionIdTest, LargestFactorsKeepEveryProductToTwoDigits)
{
    const int a = SessionId::kFactorBoundA;
    const int b = SessionId::kFactorBoundB;
    // If a product needed three digits, the text would exceed 15 characters and the size check
    // would catch it. Any misaligned group would also fail the read-back check.
    const SessionId largest { { a, b, a, b, a, b, a * b, a * b, a * b } };
    const std::string text = largest.Text();
    EXPECT_EQ(text.size(), 15u) << text;
    EXPECT_TRUE(largest.IsValid());
    EXPECT_EQ(SessionId::Parse(text).Text(), text);
    EXPECT_TRUE(SessionId::Parse(text).IsValid());

    int largestA = 0;
    int largestB = 0;
    // Across 2000 seeds the largest factors must reach both bounds, so the bounds are maxima the
    // generator actually draws.
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        const SessionId id = SessionId::Generate(seed);
        largestA = std::max({ largestA, id.numbers[0], id.numbers[2], id.numbers[4] });
        largestB = std::max({ largestB, id.numbers[1], id.numbers[3], id.numbers[5] });
    }
    EXPECT_EQ(largestA, a);
    EXPECT_EQ(largestB, b);
}

TEST(SessionIdTest, GeneratorDependsOnSeed)
{
    // The same seed must repeat the same id, while seeds 1 and 2 must differ.
    EXPECT_NE(SessionId::Generate(1).Text(), SessionId::Generate(2).Text());
    EXPECT_EQ(SessionId::Generate(7).Text(), SessionId::Generate(7).Text());
}

TEST(SessionNumberTest, FifteenDigitsReducedModulo32Bits)
{
    struct Case {
        const char* text;
        std::uint32_t number;
        const char* hex;
    };
    // The text counts as a decimal number kept to its low 32 bits. 4294967297 is 2^32+1 and gives
    // 1, and "-1" wraps to 0xffffffff. The hex is lower case without leading zeros, so 255 gives
    // "ff".
    const Case cases[] = {
        { "0", 0u, "0" },
        { "", 0u, "0" },
        { "4294967296", 0u, "0" }, // 2^32
        { "4294967297", 1u, "1" },
        { "307111905211145", static_cast<std::uint32_t>(307111905211145ull), nullptr },
        { "999999999999999", static_cast<std::uint32_t>(999999999999999ull), nullptr },
        { "255", 255u, "ff" },
        { "-1", 0xffffffffu, "ffffffff" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replay::SessionNumber(c.text), c.number) << c.text;
        if (c.hex != nullptr) {
            EXPECT_EQ(replay::SessionHex(c.text), c.hex) << c.text;
        }
    }
}

TEST(SessionNumberTest, RecorderAndViewerShowTheSameHex)
{
    for (std::uint32_t seed = 100; seed < 200; ++seed) {
        const std::string written = SessionId::Generate(seed).Text(); // what the recorder prints from
        const std::string rebuilt = SessionId::Parse(written).Text(); // what the viewer rebuilds
        EXPECT_EQ(rebuilt, written);
        // The hex must match because the viewer hashes the text after Parse and Text; any width
        // change would alter the number.
        EXPECT_EQ(replay::SessionHex(rebuilt), replay::SessionHex(written));
    }
    // A leading factor group written as one digit keeps leading zeros inside.
    EXPECT_EQ(
        replay::SessionHex(SessionId { { 1, 1, 1, 1, 1, 1, 1, 1, 1 } }.Text()), replay::SessionHex("101101101010101"));
}

} // namespace
