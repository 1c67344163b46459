#include "lagmonitor/core/hash.h"

#include <bit>
#include <cstring>

namespace lagmonitor {
namespace {

// Message word order and rotations of the left and right lines, 4 rounds of 16.
constexpr std::uint8_t kWordLeft[64]
    = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8, 3,
          10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12, 1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2 };
constexpr std::uint8_t kWordRight[64]
    = { 5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, 6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2, 15,
          5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13, 8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14 };
constexpr std::uint8_t kShiftLeft[64] = { 11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8, 7, 6, 8, 13, 11, 9, 7,
    15, 7, 12, 15, 9, 11, 7, 13, 12, 11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5, 11, 12, 14, 15, 14, 15, 9,
    8, 9, 14, 5, 6, 8, 6, 5, 12 };
constexpr std::uint8_t kShiftRight[64] = { 8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6, 9, 13, 15, 7, 12, 8,
    9, 11, 7, 7, 12, 7, 6, 15, 13, 11, 9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5, 15, 5, 8, 11, 14, 14, 6,
    14, 6, 9, 12, 9, 12, 5, 15, 8 };
constexpr std::uint32_t kConstLeft[4] = { 0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu };
constexpr std::uint32_t kConstRight[4] = { 0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x00000000u };

// The digest of "abc".
constexpr std::uint8_t kKnownAnswer[32]
    = { 0xAF, 0xBD, 0x6E, 0x22, 0x8B, 0x9D, 0x8C, 0xBB, 0xCE, 0xF5, 0xCA, 0x2D, 0x03, 0xE6, 0xDB, 0xA1, 0x0A, 0xC0,
          0xBC, 0x7D, 0xCB, 0xE4, 0x68, 0x0E, 0x1E, 0x42, 0xD2, 0xE9, 0x75, 0x45, 0x9B, 0x65 };

std::uint32_t Boolean(int round, std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    switch (round) {
    case 0:
        return x ^ y ^ z;
    case 1:
        return (x & y) | (~x & z);
    case 2:
        return (x | ~y) ^ z;
    default:
        return (x & z) | (y & ~z);
    }
}

std::uint32_t LoadLE32(const std::uint8_t* p)
{
    return std::uint32_t { p[0] } | std::uint32_t { p[1] } << 8 | std::uint32_t { p[2] } << 16
        | std::uint32_t { p[3] } << 24;
}

} // namespace

THash_MD4::~THash_MD4()
{
    auto* state = reinterpret_cast<std::uint8_t*>(digest_.data());
    WipeBytes(state, sizeof(digest_), 0);
    WipeBytes(buffer_.data(), buffer_.size(), 0);
    count_ = 0;
    NotifyRelease("digest", { state, sizeof(digest_) });
}

void THash_MD4::HashUpdate(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t used = count_ % 64;
        const std::size_t take = std::min(size, 64 - used);
        std::memcpy(buffer_.data() + used, bytes, take);
        count_ += static_cast<std::uint32_t>(take);
        bytes += take;
        size -= take;
        if (used + take == 64)
            CompressBlock();
    }
}

void THash_MD4::HashFinal()
{
    std::size_t used = count_ % 64;
    buffer_[used++] = 0x80;
    if (used > 56) {
        std::memset(buffer_.data() + used, 0, 64 - used);
        CompressBlock();
        used = 0;
    }
    std::memset(buffer_.data() + used, 0, 56 - used);
    const std::uint32_t bits = count_ << 3;
    for (int i = 0; i < 4; ++i)
        buffer_[56 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    std::memset(buffer_.data() + 60, 0, 4);
    CompressBlock();
    WipeBytes(buffer_.data(), buffer_.size(), 0);
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& word : digest_)
            word = ByteSwap32(word);
    }
}

std::uint8_t* THash_MD4::DigestBytes()
{
    return reinterpret_cast<std::uint8_t*>(digest_.data());
}

std::shared_ptr<THash> THash_RipeMD256::Create()
{
    return std::make_shared<THash_RipeMD256>();
}

std::span<const std::uint8_t> THash_RipeMD256::KnownAnswer() const
{
    return kKnownAnswer;
}

void THash_RipeMD256::HashInit()
{
    digest_ = { 0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0x76543210u, 0xFEDCBA98u, 0x89ABCDEFu, 0x01234567u,
        0, 0 };
    count_ = 0;
    buffer_.fill(0);
}

void THash_RipeMD256::CompressBlock()
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(buffer_.data() + 4 * i);

    std::uint32_t a = digest_[0], b = digest_[1], c = digest_[2], d = digest_[3];
    std::uint32_t aa = digest_[4], bb = digest_[5], cc = digest_[6], dd = digest_[7];
    for (int round = 0; round < 4; ++round) {
        for (int step = 16 * round; step < 16 * round + 16; ++step) {
            std::uint32_t t
                = std::rotl(a + Boolean(round, b, c, d) + x[kWordLeft[step]] + kConstLeft[round], kShiftLeft[step]);
            a = d;
            d = c;
            c = b;
            b = t;
            t = std::rotl(
                aa + Boolean(3 - round, bb, cc, dd) + x[kWordRight[step]] + kConstRight[round], kShiftRight[step]);
            aa = dd;
            dd = cc;
            cc = bb;
            bb = t;
        }
        // After each round one chaining word moves to the other line.
        switch (round) {
        case 0:
            std::swap(a, aa);
            break;
        case 1:
            std::swap(b, bb);
            break;
        case 2:
            std::swap(c, cc);
            break;
        default:
            std::swap(d, dd);
            break;
        }
    }
    digest_[0] += a;
    digest_[1] += b;
    digest_[2] += c;
    digest_[3] += d;
    digest_[4] += aa;
    digest_[5] += bb;
    digest_[6] += cc;
    digest_[7] += dd;
    WipeBytes(reinterpret_cast<std::uint8_t*>(x), sizeof(x), 0);
}

const THashClass DefaultKeyHashClass = &THash_RipeMD256::Create;

} // namespace lagmonitor
