/*
 * Codes data with a block cipher that chains through a feedback block, and implements Blowfish as
 * that block cipher. TCipher owns four buffers: the starting vector, the feedback block, a scratch
 * block and a work area, where Blowfish keeps its P-array and S-boxes. A subclass's Init fills the
 * work area between KeySetupBegin and KeySetupEnd, which wipe the state and then set the vector,
 * the feedback block and the keyed flag. Start or InitKey derives a key from a password through a
 * hash first. EncodeData, DecodeData and the stream and file helpers throw until a key has been
 * set.
 */
#include "lagmonitor/core/cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lagmonitor/core/blowfish_tables.h"
#include "lagmonitor/core/stream_errors.h"

namespace lagmonitor {
namespace {

// Streams are coded in chunks of this many bytes.
constexpr std::size_t kTransformBufferSize = 4096;

// Reads four bytes big-endian: 01 02 03 04 become 0x01020304.
std::uint32_t LoadBE32(const std::uint8_t* p)
{
    return std::uint32_t { p[0] } << 24 | std::uint32_t { p[1] } << 16 | std::uint32_t { p[2] } << 8
        | std::uint32_t { p[3] };
}

void StoreBE32(std::uint32_t x, std::uint8_t* p)
{
    p[0] = static_cast<std::uint8_t>(x >> 24);
    p[1] = static_cast<std::uint8_t>(x >> 16);
    p[2] = static_cast<std::uint8_t>(x >> 8);
    p[3] = static_cast<std::uint8_t>(x);
}

// Key 0000000000000000 on plaintext 0000000000000000.
constexpr std::uint8_t kBlowfishKnownAnswer[8] = { 0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78 };

} // namespace

// Each block buffer is one block long; the work area is rounded up to whole 32-bit words, so a
// work size of 10 gives 3 words.
TCipher::TCipher(const TCipherContext& sizes, std::shared_ptr<TProtection> protection)
    : TProtection(std::move(protection))
    , hash_class_(DefaultKeyHashClass)
    , key_size_limit_(sizes.key_size_limit)
    , block_size_(sizes.block_size)
    , work_size_(sizes.work_size)
    , scratch_(new std::uint8_t[BlockBytes()])
    , vector_(new std::uint8_t[BlockBytes()])
    , feedback_(new std::uint8_t[BlockBytes()])
    , work_(new std::uint32_t[(work_size_ + 3) / 4])
{
}

// An empty password leaves the cipher wiped and unkeyed, so coding throws until Init or InitKey is
// called.
void TCipher::Start(std::string_view password)
{
    WipeState();
    if (!password.empty())
        InitKey(password);
}

// The state is overwritten before each buffer is passed to NotifyRelease and freed.
TCipher::~TCipher()
{
    WipeState();
    NotifyRelease("vector", Vector());
    NotifyRelease("feedback", Feedback());
    NotifyRelease("scratch", Scratch());
    NotifyRelease("work", { WorkArea(), work_size_ });
    scratch_.reset();
    vector_.reset();
    feedback_.reset();
    work_.reset();
    hash_.reset();
}

void TCipher::SetFlag(std::uint32_t flag, bool on)
{
    // Sets or clears only the bits in flag and leaves the others as they are.
    flags_ = on ? (flags_ | flag) : (flags_ & ~flag);
}

void TCipher::WipeState()
{
    SetFlag(HasPasswordKey, false);
    SetFlag(IsKeyed, false);
    // Two passes with opposite bit patterns, followed by final values: the vector and feedback end
    // as all 0xFF, and the scratch block and work area as all zero. Both flags are cleared.
    for (const std::uint8_t pattern : { std::uint8_t { 0xAA }, std::uint8_t { 0x55 } }) {
        WipeBytes(vector_.get(), BlockBytes(), pattern);
        WipeBytes(feedback_.get(), BlockBytes(), pattern);
        WipeBytes(scratch_.get(), BlockBytes(), pattern);
        WipeBytes(WorkArea(), work_size_, pattern);
    }
    WipeBytes(vector_.get(), BlockBytes(), 0xFF);
    WipeBytes(feedback_.get(), BlockBytes(), 0xFF);
    WipeBytes(scratch_.get(), BlockBytes(), 0x00);
    WipeBytes(WorkArea(), work_size_, 0x00);
}

// The hash object is made on first use, and made again whenever IsLiveObject rejects the one held;
// a null hash class falls back to the default.
std::shared_ptr<THash> TCipher::KeyHash()
{
    if (!IsLiveObject<THash>(hash_.get())) {
        hash_ = (hash_class_ ? hash_class_ : DefaultKeyHashClass)();
    }
    return hash_;
}

void TCipher::InitKey(std::string_view password, const std::uint8_t* initial_vector)
{
    const std::shared_ptr<THash> hash = KeyHash();
    hash->HashInit();
    hash->HashUpdate(password.data(), password.size());
    hash->HashFinal();
    // The key is the digest cut to the cipher's limit: a 20-byte digest with a limit of 16 uses 16
    // bytes.
    const std::int32_t key_length = std::min(hash->DigestSize(), key_size_limit_);
    Init(hash->DigestBytes(), key_length, initial_vector);
    // Overwrite the key left in the hash's digest with ciphertext.
    EncodeData(hash->DigestBytes(), hash->DigestBytes(), static_cast<std::size_t>(hash->DigestSize()));
    // Coding the digest moved the feedback away from the vector; this puts it back, so the first
    // data starts from the state Init left.
    ResetChain();
    SetFlag(HasPasswordKey, true);
}

// Example: a key length of -5 becomes 0, and 100 with a limit of 56 becomes 56.
void TCipher::KeySetupBegin(std::int32_t& key_length)
{
    SetFlag(IsKeyed, false);
    WipeState();
    key_length = std::clamp(key_length, std::int32_t { 0 }, key_size_limit_);
}

void TCipher::KeySetupEnd(const std::uint8_t* initial_vector)
{
    // Without a given vector, the vector (all 0xFF after the wipe) is encrypted under the new key,
    // so the same key always gives the same vector.
    if (initial_vector != nullptr) {
        std::memcpy(vector_.get(), initial_vector, BlockBytes());
    } else {
        EncodeBlock(vector_.get());
    }
    // Chaining starts from the vector.
    std::memcpy(feedback_.get(), vector_.get(), BlockBytes());
    SetFlag(IsKeyed, true);
}

// The base versions leave blocks unchanged and keying does nothing; Blowfish below supplies real
// ones.
void TCipher::EncodeBlock(std::uint8_t*) { }
void TCipher::DecodeBlock(std::uint8_t*) { }
void TCipher::Init(const std::uint8_t*, std::int32_t, const std::uint8_t*) { }

// Only when the feedback has moved: the old feedback is kept in the scratch block, and the
// feedback starts again from the vector.
void TCipher::ResetChain()
{
    if (CompareBytes(feedback_.get(), vector_.get(), BlockBytes()) != 0) {
        std::memcpy(scratch_.get(), feedback_.get(), BlockBytes());
        std::memcpy(feedback_.get(), vector_.get(), BlockBytes());
    }
}

void TCipher::RequireKey() const
{
    // Any coding before a key is set throws kNotInitialized.
    if ((flags_ & IsKeyed) == 0) {
        throw ECipherException(ECipherException::kNotInitialized,
            std::string(ClassName()) + " is not initialized call Init() or InitKey() before.");
    }
}

// A last block shorter than the block size is coded the same way in both
// directions: XORed with the encrypted feedback, which then takes that in.
void TCipher::CodeLastPartialBlock(const std::uint8_t* source, std::uint8_t* destination, std::size_t length)
{
    // Example: 13 bytes with an 8-byte block code one full block in the loop and these last 5
    // bytes here.
    const std::size_t block = BlockBytes();
    std::uint8_t* f = feedback_.get();
    std::memcpy(scratch_.get(), f, block);
    EncodeBlock(scratch_.get());
    XorBytes(source, scratch_.get(), length, destination);
    // The feedback becomes itself XOR its encryption, which does not depend on the data, so the
    // encoder and decoder stay in step.
    XorBytes(f, scratch_.get(), block, f);
}

// Each full block becomes E(plain XOR feedback), and the feedback is then XORed with that
// ciphertext.
void TCipher::EncodeData(const std::uint8_t* source, std::uint8_t* destination, std::size_t length)
{
    RequireKey();
    const std::size_t block = BlockBytes();
    std::uint8_t* f = feedback_.get();
    while (length >= block) {
        XorBytes(source, f, block, destination);
        EncodeBlock(destination);
        XorBytes(f, destination, block, f);
        source += block;
        destination += block;
        length -= block;
    }
    if (length > 0)
        CodeLastPartialBlock(source, destination, length);
}

// Each full block becomes D(cipher) XOR feedback, and the feedback is then XORed with the
// ciphertext, which mirrors EncodeData.
void TCipher::DecodeData(const std::uint8_t* source, std::uint8_t* destination, std::size_t length)
{
    RequireKey();
    const std::size_t block = BlockBytes();
    std::uint8_t* f = feedback_.get();
    std::vector<std::uint8_t> cipher_block(block);
    while (length >= block) {
        // The ciphertext is copied first because the destination may be the source, as it is in
        // TransformStream; the feedback step needs the ciphertext after it has been overwritten.
        std::memcpy(cipher_block.data(), source, block);
        std::memcpy(destination, source, block);
        DecodeBlock(destination);
        XorBytes(destination, f, block, destination);
        XorBytes(f, cipher_block.data(), block, f);
        source += block;
        destination += block;
        length -= block;
    }
    if (length > 0)
        CodeLastPartialBlock(source, destination, length);
}

void TCipher::EncodeFileTo(const std::string& source, const std::string& destination)
{
    TransformFile(source, destination, true);
}

// Codes the whole source file into a newly created destination.
void TCipher::TransformFile(const std::string& source, const std::string& destination, bool encode)
{
    TFileStream in(source, TFileStream::Mode::OpenRead);
    TFileStream out(destination, TFileStream::Mode::Create);
    TransformStream(in, out, encode, -1);
    // Cuts the destination to exactly the bytes written.
    out.SetSize(out.Position());
}

void TCipher::TransformStream(TStream& source, TStream& destination, bool encode, std::int64_t size)
{
    // A negative size means the whole stream from its start; any other size is read from the
    // current position.
    if (size < 0) {
        size = source.Size();
        source.SetPosition(0);
    }
    const std::int64_t total = size;
    std::vector<std::uint8_t> buffer(kTransformBufferSize);
    while (size > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, kTransformBufferSize));
        const std::size_t got = source.Read(buffer.data(), wanted);
        // A source that ends before the size is reached throws instead of looping.
        if (got == 0)
            throw EReadError();
        if (encode) {
            EncodeData(buffer.data(), buffer.data(), got);
        } else {
            DecodeData(buffer.data(), buffer.data(), got);
        }
        if (destination.Write(buffer.data(), got) < got)
            throw EWriteError();
        size -= static_cast<std::int64_t>(got);
        // Reports the bytes done so far against the total after each chunk.
        NotifyProgress(this, total - size, total);
    }
    // The chunk buffer, which last held plaintext or ciphertext, is zeroed before it is freed.
    WipeBytes(buffer.data(), buffer.size(), 0);
}

TCipher_Blowfish::TCipher_Blowfish(std::string_view password, std::shared_ptr<TProtection> protection)
    : TCipher(Context(), std::move(protection))
{
    // Keys the new object from the password; an empty one leaves it unkeyed.
    Start(password);
}

std::span<const std::uint8_t> TCipher_Blowfish::KnownAnswer() const
{
    return kBlowfishKnownAnswer;
}

std::uint32_t TCipher_Blowfish::F(std::uint32_t x)
{
    // Blowfish's round function: the four bytes of x pick one word from each S-box, combined by
    // add, XOR and add modulo 2^32.
    return ((S(0)[x >> 24] + S(1)[(x >> 16) & 0xFF]) ^ S(2)[(x >> 8) & 0xFF]) + S(3)[x & 0xFF];
}

void TCipher_Blowfish::Encrypt(std::uint32_t& left, std::uint32_t& right)
{
    const std::uint32_t* p = P();
    std::uint32_t l = left, r = right;
    // Sixteen rounds, two per pass, using P[0] to P[15].
    for (int i = 0; i < 16; i += 2) {
        l ^= p[i];
        r ^= F(l);
        r ^= p[i + 1];
        l ^= F(r);
    }
    // The last round's swap is undone by crossing the halves, which are then XORed with P[17] and
    // P[16].
    left = r ^ p[17];
    right = l ^ p[16];
}

void TCipher_Blowfish::EncodeBlock(std::uint8_t* block)
{
    std::uint32_t l = LoadBE32(block), r = LoadBE32(block + 4);
    Encrypt(l, r);
    StoreBE32(l, block);
    StoreBE32(r, block + 4);
}

void TCipher_Blowfish::DecodeBlock(std::uint8_t* block)
{
    const std::uint32_t* p = P();
    std::uint32_t l = LoadBE32(block), r = LoadBE32(block + 4);
    // Runs the P-array backwards, from P[17] down to P[2], and finishes with P[0] and P[1], the
    // reverse of Encrypt.
    for (int i = 17; i > 1; i -= 2) {
        l ^= p[i];
        r ^= F(l);
        r ^= p[i - 1];
        l ^= F(r);
    }
    StoreBE32(r ^ p[0], block);
    StoreBE32(l ^ p[1], block + 4);
}

void TCipher_Blowfish::Init(const std::uint8_t* key, std::int32_t key_length, const std::uint8_t* initial_vector)
{
    KeySetupBegin(key_length);
    for (int box = 0; box < 4; ++box) {
        // Each new key starts from the standard tables, so no earlier key leaves a trace.
        std::copy(kBlowfishInitS[box].begin(), kBlowfishInitS[box].end(), S(box));
    }
    std::copy(kBlowfishInitP.begin(), kBlowfishInitP.end(), P());
    // An empty key mixes nothing into the P-array.
    if (key_length > 0) {
        const auto length = static_cast<std::size_t>(key_length);
        std::size_t k = 0;
        // The key bytes are reused in a cycle: for a 5-byte key k0 to k4, P[0] is XORed with
        // k0k1k2k3 and P[1] with k4k0k1k2.
        for (int i = 0; i < 18; ++i) {
            std::uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                word = (word << 8) | key[k];
                k = (k + 1) % length;
            }
            P()[i] ^= word;
        }
    }
    // The block that is encrypted again and again lives in the object's
    // scratch block (zero after the wipe), not in locals, so that the wipe
    // below reaches it and the compiler cannot drop that wipe.
    std::uint8_t* block = ScratchArea();
    auto next = [this, block](std::uint32_t* out) {
        EncodeBlock(block);
        out[0] = LoadBE32(block);
        out[1] = LoadBE32(block + 4);
    };
    // There are 521 encryptions: 9 fill the P-array and 512 the S-boxes. Each result replaces
    // table entries that the following encryptions already use.
    for (int i = 0; i < 18; i += 2)
        next(P() + i);
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2)
            next(S(box) + i);
    }
    // The last chained block is zeroed so that no derived key material is left in the scratch
    // block.
    WipeBytes(block, BlockBytes(), 0x00);
    // Sets the vector and feedback and marks the cipher keyed, which must happen after the tables
    // are final because an empty initial_vector is derived by encrypting.
    KeySetupEnd(initial_vector);
}

} // namespace lagmonitor
