/*
 * Checks THash_RipeMD256 against known digests, both in one update and fed in small pieces, so
 * that its block buffering and padding give the same result however the input is split. DigestHex
 * runs the HashInit, HashUpdate, HashFinal sequence and hex-encodes the digest.
 */
#include "lagmonitor/core/hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lagmonitor {
namespace {

std::string Hex(const std::uint8_t* bytes, int count)
{
    std::string out;
    char pair[3];
    for (int i = 0; i < count; ++i) {
        // Two lower-case hex digits per byte, the same case as the expected digests.
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string DigestHex(const std::string& message, std::size_t piece = std::string::npos)
{
    THash_RipeMD256 hash;
    hash.HashInit();
    // With the default npos the whole message goes in one update and at += npos ends the loop. An
    // empty message gets no update at all, only HashInit and HashFinal.
    for (std::size_t at = 0; at < message.size(); at += piece) {
        hash.HashUpdate(message.data() + at, std::min(piece, message.size() - at));
    }
    hash.HashFinal();
    return Hex(hash.DigestBytes(), hash.DigestSize());
}

// The published RIPEMD-256 test vectors.
TEST(RipeMD256, PublishedTestVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        { "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d" },
        { "a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925" },
        { "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65" },
        { "message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e" },
        { "abcdefghijklmnopqrstuvwxyz", "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8" },
        { Repeat("1234567890", 8), "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd" },
        { std::string(1000000, 'a'), "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigestHex(c.message), c.digest) << "length " << c.message.size();
        // Fed in odd pieces the buffering must give the same digest.
        EXPECT_EQ(DigestHex(c.message, 7), c.digest) << "length " << c.message.size();
    }
}

// Messages around the padding boundary (55, 56 and 64 bytes), fed byte by byte.
TEST(RipeMD256, PieceSizeDoesNotChangeTheDigestAroundBlockEnds)
{
    // Lengths 50..130 cover the padding edges of the first and second block: 55, 56, 64, 119, 120
    // and 128. The expression i × 37 + 5, cut to a char, gives varied bytes.
    for (std::size_t length = 50; length <= 130; ++length) {
        std::string message(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<char>(i * 37 + 5);
        EXPECT_EQ(DigestHex(message, 1), DigestHex(message)) << "length " << length;
    }
}

TEST(RipeMD256, KnownAnswerIsTheDigestOfAbc)
{
    THash_RipeMD256 hash;
    // The stored known answer must be the digest of "abc", and THash_RipeMD256 must be the class
    // reported as the default key hash.
    EXPECT_EQ(Hex(hash.KnownAnswer().data(), 32), DigestHex("abc"));
    EXPECT_EQ(DefaultKeyHashClass()->ClassName(), "THash_RipeMD256");
}

} // namespace
} // namespace lagmonitor
