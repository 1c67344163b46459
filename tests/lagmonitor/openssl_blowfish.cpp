/*
 * Gives the tests an OpenSSL-backed Blowfish: single blocks through Key, and whole logs through
 * Code, which both log entry points share with only the direction differing. Code chains 8-byte
 * blocks through a feedback block and keeps the output as long as the input.
 */
#include "openssl_blowfish.h"

// The low-level Blowfish calls are deprecated in OpenSSL 3 but still the
// plainest independent block cipher to compare with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

namespace lagmonitor::test {
namespace {

struct Key {
    explicit Key(std::string_view key)
    {
        BF_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    }
    Block Encrypt(Block block) const
    {
        BF_ecb_encrypt(block.data(), block.data(), &schedule, BF_ENCRYPT);
        return block;
    }
    Block Decrypt(Block block) const
    {
        BF_ecb_encrypt(block.data(), block.data(), &schedule, BF_DECRYPT);
        return block;
    }
    BF_KEY schedule {};
};

// Copies up to eight bytes starting at at; bytes past the end stay zero, so a 3-byte tail gives
// those three bytes followed by five zeros.
Block Load(std::string_view bytes, std::size_t at)
{
    Block block {};
    for (std::size_t i = 0; i < 8 && at + i < bytes.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(bytes[at + i]);
    }
    return block;
}

Block Xor(const Block& a, const Block& b)
{
    Block out;
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
    return out;
}

std::string Code(std::string_view key, std::string_view input, bool encode)
{
    const Key k(key);
    Block feedback = k.Encrypt(Block { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
    std::string out;
    std::size_t at = 0;
    for (; at + 8 <= input.size(); at += 8) {
        const Block in = Load(input, at);
        const Block result = encode ? k.Encrypt(Xor(in, feedback)) : Xor(k.Decrypt(in), feedback);
        // Feedback takes in the ciphertext block in both directions (result when encoding, in when
        // decoding), so decoding rebuilds the same feedback sequence the encoder used.
        feedback = Xor(feedback, encode ? result : in);
        out.append(result.begin(), result.end());
    }
    // A tail shorter than eight bytes is XORed with the encrypted feedback and cut to its own
    // length; for example, 13 input bytes give one full block plus five bytes.
    if (at < input.size()) {
        const Block t = k.Encrypt(feedback);
        const Block result = Xor(Load(input, at), t);
        out.append(result.begin(), result.begin() + static_cast<long>(input.size() - at));
    }
    return out;
}

} // namespace

Block OpenSslEncryptBlock(std::string_view key, const Block& plain)
{
    return Key(key).Encrypt(plain);
}

std::string OpenSslEncodeLog(std::string_view key, std::string_view plain)
{
    return Code(key, plain, true);
}

std::string OpenSslDecodeLog(std::string_view key, std::string_view encrypted)
{
    return Code(key, encrypted, false);
}

} // namespace lagmonitor::test

#pragma GCC diagnostic pop
