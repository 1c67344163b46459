/*
 * Tests the byte scrambler and its text forms: the random generator it draws from, the 65,280-byte
 * table shuffled from it, the key stream that walks the table, and the three output forms (0
 * escaped, 1 hex, 2 raw bytes) along with their decoders. ReferenceKeyStream rebuilds the key
 * stream on its own, so the encoder's form-2 output for zero bytes can be compared with it.
 * RandomBytes gives repeatable arbitrary input. Tests that read rtl::RandSeed set it first,
 * because that state is shared by every caller of rtl::Random.
 */
#include "lagmonitor/core/coder_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <random>
#include <string>

#include "lagmonitor/core/rtl_random.h"
#include "lagmonitor/core/scramble_settings.h"

namespace lagmonitor {
namespace {

// The key stream written out from its definition, to check the scrambler's.
std::string ReferenceKeyStream(std::size_t length)
{
    // Each key byte is the table byte at position i, wrapping every kScrambleTableSize bytes, xor
    // bits 16..23 of the 64-bit state. The state then takes in that table byte before the
    // multiply-add, so each key depends on every table byte before it.
    const std::string& table = ScrambleTable();
    std::string keys;
    // The state starts from the same value on every call, and the encoder must match this for its
    // first byte.
    std::uint64_t state = ScrambleStartValue;
    for (std::size_t i = 0; i < length; ++i) {
        const auto k = static_cast<std::uint8_t>(table[i % kScrambleTableSize]);
        keys += static_cast<char>(k ^ static_cast<std::uint8_t>(state >> 16));
        state = (state + k) * ScrambleMultiplier + ScrambleAddend;
    }
    return keys;
}

std::string RandomBytes(std::size_t length, unsigned seed)
{
    // A fixed seed gives the same bytes on every run, and only the low 8 bits of each draw are
    // kept.
    std::mt19937 gen(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

TEST(RtlRandom, DrawIsUpperHalfOfRangeTimesState)
{
    // From seed 1 the state advances to 134775814 and the draw is (65280 × 134775814) >> 32 =
    // 2048; the next draw is (10 × 3698175007) >> 32 = 8.
    rtl::RandSeed = 1;
    EXPECT_EQ(rtl::Random(65280), 2048u); // R = 134775814
    EXPECT_EQ(rtl::RandSeed, 134775814u);
    EXPECT_EQ(rtl::Random(10), 8u); // R = 3698175007
    EXPECT_EQ(rtl::RandSeed, 3698175007u);
}

TEST(ScrambleTable, HoldsEveryValueFrom1To255Exactly256Times)
{
    const std::string& table = ScrambleTable();
    // The table has 255 × 256 entries: a count of 256 for each value 1..255 and none for 0.
    ASSERT_EQ(table.size(), 65280u);
    std::array<int, 256> counts {};
    for (const char c : table)
        ++counts[static_cast<std::uint8_t>(c)];
    EXPECT_EQ(counts[0], 0);
    for (int v = 1; v < 256; ++v)
        EXPECT_EQ(counts[v], 256) << "value " << v;
    // Shuffled: not the plain run 1..255 it starts from.
    std::string run;
    for (int v = 1; v < 256; ++v)
        run += static_cast<char>(v);
    EXPECT_NE(table.substr(0, 255), run);
}

// Known answers for the built-in seed and constants, worked out apart from
// this code from the generator, shuffle and key-stream rules.
TEST(ScrambleTable, BuiltInSeedGivesTheKnownTableAndForm0Line)
{
    // Pins the first 16 and last 4 table bytes and one full form-0 line for the built-in seed, so
    // any change to the generator, shuffle or constants shows here; failures report 1-based
    // positions.
    const std::string& table = ScrambleTable();
    const std::uint8_t first[]
        = { 0x59, 0xE4, 0xC7, 0x67, 0x8C, 0xA1, 0x65, 0xCE, 0xB4, 0x30, 0x6A, 0x8C, 0x8C, 0x53, 0x84, 0xF1 };
    for (std::size_t i = 0; i < std::size(first); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(table[i]), first[i]) << "position " << i + 1;
    const std::uint8_t last[] = { 0xCF, 0x4F, 0x9A, 0x0C };
    for (std::size_t i = 0; i < std::size(last); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(table[kScrambleTableSize - 4 + i]), last[i]);

    // The input is the three-digit codes of "s: Version: 1.8". Letters and digits in the output
    // stand for themselves and every other byte is a %XX escape.
    EXPECT_EQ(ScrambleEncode("115058032086101114115105111110058032049046056", 0),
        "%22%EA%C1h%EE%0D%9C%9E%89%AB%3FvdI%CE%5D%D8%92%3E%5F%7Ezh%C2%F3%BA%3B%80A%AA%9A%C1%D2U%04%7C%23%F3%E6tw%F0"
        "%F2%98%12");
}

TEST(ScrambleTable, SameSeedGivesSameTableAndTheGeneratorIsReseededAfterwards)
{
    EXPECT_EQ(BuildScrambleTable(ScrambleSeed), ScrambleTable());
    // A different seed must give a different table, so the seed really drives the shuffle.
    EXPECT_NE(BuildScrambleTable(ScrambleSeed + 1), ScrambleTable());

    // Where the seeded sequence would stand after the build's 65,280 draws.
    rtl::RandSeed = ScrambleSeed;
    // Random(1) is used only to step the state once per call, as many times as the build draws.
    for (std::size_t i = 0; i < kScrambleTableSize; ++i)
        rtl::Random(1);
    const std::uint32_t seeded_end = rtl::RandSeed;
    BuildScrambleTable(ScrambleSeed);
    // After the build the state is not left at the end of its seeded run, so later callers of
    // rtl::Random do not continue the scramble sequence.
    EXPECT_NE(rtl::RandSeed, seeded_end);
}

TEST(ScrambleEncode, EmptyTextGivesEmptyTextInEveryForm)
{
    for (std::uint8_t form = 0; form <= 2; ++form) {
        // The result is filled beforehand to show that ScrambleText replaces it rather than
        // appending to it.
        std::string result = "old";
        ScrambleText("", true, form, result);
        EXPECT_EQ(result, "") << "form " << int { form };
    }
}

TEST(ScrambleEncode, EveryCallStartsTheSameKeyStream)
{
    const std::string line = "115058032086101114115105111110058032049046056";
    // Two calls on the same line agree, so no key-stream position carries over from one call to
    // the next.
    EXPECT_EQ(ScrambleEncode(line, 0), ScrambleEncode(line, 0));
    // The first output byte: input xor table byte 1 xor bits 16..23 of the start value.
    const auto expected = static_cast<char>(
        '1' ^ static_cast<std::uint8_t>(ScrambleTable()[0]) ^ static_cast<std::uint8_t>(ScrambleStartValue >> 16));
    EXPECT_EQ(ScrambleEncode(line, 2)[0], expected);
    // A one-byte input gets the same first byte, so the first key does not depend on the input's
    // length.
    EXPECT_EQ(ScrambleEncode(line.substr(0, 1), 2)[0], expected);
}

TEST(ScrambleEncode, KeyStreamWrapsToTablePositionOneAfter65280Bytes)
{
    // Twice the table plus 17 bytes crosses the wrap point two times. A zero byte xor its key
    // gives the key itself, and the reference wraps with i % kScrambleTableSize.
    const std::size_t length = kScrambleTableSize * 2 + 17;
    const std::string zeros(length, '\0');
    // Form 2 of zeros is the key stream itself.
    EXPECT_EQ(ScrambleEncode(zeros, 2), ReferenceKeyStream(length));
}

// Output bytes of form 0: the scrambled byte c is chosen by scrambling c xor key.
TEST(ScrambleEncode, Form0WritesLettersAndDigitsAsThemselvesAndEverythingElseEscaped)
{
    struct Case {
        std::uint8_t out;
        const char* text;
    };
    const Case cases[] = {
        { 'q', "q" },
        { 'Z', "Z" },
        { '7', "7" },
        { 233, "%E9" },
        { 0, "%00" },
        { ' ', "%20" },
        { '%', "%25" },
        { '.', "%2E" },
        { 0x7F, "%7F" },
        { 255, "%FF" },
    };
    // A one-byte input meets only the first key, so feeding out xor key makes the scrambled byte
    // equal out and lets each case pick the byte the form-0 writer sees.
    const auto key = static_cast<std::uint8_t>(ReferenceKeyStream(1)[0]);
    for (const Case& c : cases) {
        // Only ASCII letters and digits pass through; every other value, '%' included, becomes '%'
        // and two upper-case hex digits.
        EXPECT_EQ(EscapeByte(c.out), c.text) << int { c.out };
        const std::string input(1, static_cast<char>(c.out ^ key));
        EXPECT_EQ(ScrambleEncode(input, 0), c.text) << int { c.out };
    }
}

TEST(ScrambleEncode, Form1WritesTwoUpperCaseHexDigitsPerByte)
{
    // Values below 0x10 keep their leading zero.
    EXPECT_EQ(ByteHex(0xE9), "E9");
    EXPECT_EQ(ByteHex(0x0A), "0A");
    const std::string text = RandomBytes(300, 7);
    // 300 random bytes give exactly 600 characters, two per byte, drawn only from 0-9 and A-F.
    const std::string hex = ScrambleEncode(text, 1);
    ASSERT_EQ(hex.size(), 600u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(ScrambleText, DecodingUndoesEncodingInEveryForm)
{
    // The last text is 100 bytes longer than the table, so the decoder must wrap the key stream
    // just as the encoder does.
    const std::string texts[] = {
        "1",
        "115058032086101114115105111110058032049046056",
        RandomBytes(1000, 1),
        RandomBytes(kScrambleTableSize + 100, 2),
    };
    for (std::uint8_t form = 0; form <= 2; ++form) {
        for (const std::string& text : texts) {
            std::string encoded, decoded;
            ScrambleText(text, true, form, encoded);
            ScrambleText(encoded, false, form, decoded);
            EXPECT_EQ(decoded, text) << "form " << int { form } << ", length " << text.size();
        }
    }
}

TEST(ScrambleText, FormOutsideRangeEncodesToEmptyAndLeavesDecodeResultAlone)
{
    std::string result = "kept";
    // Form 3 lies outside 0..2: encoding clears the result, and decoding does not touch it.
    ScrambleText("abc", true, 3, result);
    EXPECT_EQ(result, "");
    result = "kept";
    ScrambleText("abc", false, 3, result);
    EXPECT_EQ(result, "kept");
}

TEST(PercentDecode, TurnsEscapesIntoBytesAndKeepsOtherCharacters)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // For "%%25": '%' is 37, so (37 − 48) × 16 + 2 = −174, and −174 & 0xFF = 82, followed by the
    // kept "5". "%e9" shows that lower-case hex is accepted.
    const Case cases[] = {
        { "", "" },
        { "ab9", "ab9" },
        { "%E9%00x", std::string("\xE9\0x", 3) },
        { "%e9", "\xE9" },
        // After a "%" the next two characters are a pair, whatever they are.
        { "%%25", std::string(1, static_cast<char>((('%' - 48) * 16 + 2) & 0xFF)) + "5" },
        // Fewer than two characters after the "%": kept as they are.
        { "a%", "a%" },
        { "a%4", "a%4" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentDecode(c.text), c.bytes) << c.text;
    }
}

TEST(HexDecode, TakesPairsAndDropsAnOddLastCharacter)
{
    EXPECT_EQ(HexDecode(""), "");
    // Each pair becomes one byte; "414" keeps only "41" as "A" and drops its odd last digit.
    EXPECT_EQ(HexDecode("41ff"), "A\xFF");
    EXPECT_EQ(HexDecode("414"), "A");
}

TEST(HexPairValue, RejectsNoCharacter)
{
    struct Case {
        char high, low;
        int value;
    };
    // Digits count as c − 48 and letters of either case count from 10 upward. The pair is high ×
    // 16 + low taken mod 256, so ' ' gives (−16) × 16 = −256, which is 0, and 'G' gives 256, also
    // 0.
    const Case cases[] = {
        { '0', '0', 0x00 }, { 'F', 'F', 0xFF }, { 'a', 'b', 0xAB }, { '9', 'A', 0x9A },
        { 'G', '0', 0x00 }, // 'G' counts 16: 256 mod 256
        { '0', 'Z', 35 }, // 'Z' counts 35
        { ' ', '0', ((' ' - 48) * 16) & 0xFF }, // below "0": negative, taken mod 256
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexPairValue(c.high, c.low), c.value) << c.high << c.low;
    }
}

} // namespace
} // namespace lagmonitor
