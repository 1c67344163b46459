/*
 * Checks Base64 against known vectors in both directions, checks that decoding refuses malformed
 * text, and checks Md5 and the incremental Md5Hasher against known digests.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::codec;

std::string Hex(const Md5Digest& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : digest) {
        // High nibble first, so a byte 0x3c becomes "3c".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

TEST(Codec, Base64OfTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\0\xff\xfe>?", 5), "AP/+Pj8=" },
        { "Systemtime: 15.04.2007 01:51:43", "U3lzdGVtdGltZTogMTUuMDQuMjAwNyAwMTo1MTo0Mw==" },
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        // Each pair is checked both ways, so decoding must undo encoding exactly, the embedded
        // zero byte included.
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
}

TEST(Codec, Base64DecodeRejectsWhatTheEncoderNeverWrites)
{
    for (const char* text : { "Zg=", "Zm9v\n", " Zm9v", "Zm=v", "Z===", "Zm9*", "=Zm9" })
        EXPECT_FALSE(Base64Decode(text)) << text;
}

TEST(Codec, Md5OfKnownTexts)
{
    EXPECT_EQ(Hex(Md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(Md5(std::string(1000000, 'a'))), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Codec, Md5GivenPieceByPieceEqualsTheWhole)
{
    Md5Hasher hasher;
    // A thousand pieces of a thousand 'a' are the same million bytes hashed whole in
    // Md5OfKnownTexts, so the digest must match.
    for (int i = 0; i < 1000; ++i)
        hasher.Update(std::string(1000, 'a'));
    hasher.Update("");
    EXPECT_EQ(Hex(hasher.Final()), "7707d6ae4e027c70eea2a935c2296f21");
    // A hasher given nothing must finish with the digest of empty text.
    EXPECT_EQ(Hex(Md5Hasher().Final()), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
