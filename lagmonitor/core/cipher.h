#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lagmonitor/core/hash.h"
#include "lagmonitor/core/protection.h"
#include "lagmonitor/core/streams.h"

// Block ciphers keyed from passwords, and their file coder.
namespace lagmonitor {

class ECipherException : public std::runtime_error {
public:
    enum Code : int { kNotInitialized = 3 };
    ECipherException(int code, const std::string& message)
        : std::runtime_error(message)
        , code_(code)
    {
    }
    int Code() const { return code_; }

private:
    int code_;
};

// Chaining modes; only the first exists.
enum TCipherMode : std::uint8_t {
    // F starts as the IV. Full block: C := E(P xor F), F := F xor C. Last r < 8
    // bytes: T := E(F), C := P xor T[0..r), F := F xor T.
    XorFeedbackChaining = 0,
};

// Sizes a cipher class gives for its areas.
struct TCipherContext {
    std::int32_t block_size;
    std::int32_t key_size_limit;
    std::uint32_t work_size;
};

class TCipher : public TProtection {
public:
    enum Flag : std::uint32_t {
        HasPasswordKey = 1u << 0, // the key came from a password
        IsKeyed = 1u << 1, // the key schedule is done
    };

    // Wipes the areas (WipeState), gives them back and releases the hash object.
    ~TCipher() override;

    // Keys the cipher from a password: its hash digest is the key. With no
    // initial vector the IV is the encryption of a block of 0xFF bytes.
    void InitKey(std::string_view password, const std::uint8_t* initial_vector = nullptr);

    // Encrypts the file at source into a file named destination (created or emptied).
    void EncodeFileTo(const std::string& source, const std::string& destination);
    void TransformFile(const std::string& source, const std::string& destination, bool encode);
    // Codes size bytes (-1: the whole source, from its start) through a
    // 4096-byte buffer, carrying the chain from chunk to chunk.
    void TransformStream(TStream& source, TStream& destination, bool encode, std::int64_t size = -1);
    // Codes length bytes; source and destination may be the same. The chain
    // goes on across calls. Throws ECipherException code 3 when not keyed.
    void EncodeData(const std::uint8_t* source, std::uint8_t* destination, std::size_t length);
    // The inverse of EncodeData over the same chain.
    void DecodeData(const std::uint8_t* source, std::uint8_t* destination, std::size_t length);

    // The hash object that turns passwords into keys, made on first use.
    std::shared_ptr<THash> KeyHash();

    virtual void SetFlag(std::uint32_t flag, bool on);
    // Ends a key setup: the vector := initial_vector, or without one the vector
    // encrypted in place; then feedback := vector and IsKeyed is set.
    virtual void KeySetupEnd(const std::uint8_t* initial_vector);
    virtual TCipherContext ContextSizes() const = 0;
    // A known answer of the class, for self-checks; the monitor does not use it.
    virtual std::span<const std::uint8_t> KnownAnswer() const = 0;
    virtual void EncodeBlock(std::uint8_t* block);
    virtual void DecodeBlock(std::uint8_t* block);
    // Runs the key schedule over key_length bytes of key.
    virtual void Init(const std::uint8_t* key, std::int32_t key_length, const std::uint8_t* initial_vector);
    // Starts the chain again at the vector; the old feedback goes to the scratch block.
    virtual void ResetChain();
    // Clears the flags and wipes every area: 0xAA, then 0x55, then the vector
    // and feedback 0xFF and the scratch block and work area 0x00.
    virtual void WipeState();

    std::uint8_t ChainMode() const { return chain_mode_; }
    std::uint32_t Flags() const { return flags_; }
    std::int32_t BlockSize() const { return block_size_; }
    std::int32_t KeySizeLimit() const { return key_size_limit_; }
    std::uint32_t WorkSize() const { return work_size_; }
    std::span<const std::uint8_t> Vector() const { return { vector_.get(), BlockBytes() }; }
    std::span<const std::uint8_t> Feedback() const { return { feedback_.get(), BlockBytes() }; }
    std::span<const std::uint8_t> Scratch() const { return { scratch_.get(), BlockBytes() }; }

protected:
    // Sets up sizes and areas. A derived class's constructor ends the
    // construction with Start, once its own overrides are in place.
    TCipher(const TCipherContext& sizes, std::shared_ptr<TProtection> protection);
    // Wipes the state, then keys the cipher when the password is not empty.
    void Start(std::string_view password);

    // Starts a key setup: clears IsKeyed, wipes, and clamps the key length.
    void KeySetupBegin(std::int32_t& key_length);

    std::uint8_t* WorkArea() { return reinterpret_cast<std::uint8_t*>(work_.get()); }
    std::uint8_t* ScratchArea() { return scratch_.get(); }
    std::size_t BlockBytes() const { return static_cast<std::size_t>(block_size_); }
    std::uint32_t* WorkWords() { return work_.get(); }

private:
    void RequireKey() const;
    void CodeLastPartialBlock(const std::uint8_t* source, std::uint8_t* destination, std::size_t length);

    std::uint8_t chain_mode_ = XorFeedbackChaining;
    std::shared_ptr<THash> hash_;
    THashClass hash_class_ = nullptr;
    std::int32_t key_size_limit_ = 0;
    std::int32_t block_size_ = 0;
    std::uint32_t work_size_ = 0;
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::unique_ptr<std::uint8_t[]> vector_;
    std::unique_ptr<std::uint8_t[]> feedback_;
    std::unique_ptr<std::uint32_t[]> work_; // work_size_ bytes, kept word-aligned
    std::uint32_t flags_ = 0;
};

// Blowfish (Schneier, 1993): 8-byte blocks, keys up to 56 bytes, the halves
// of a block read and written as big-endian words.
class TCipher_Blowfish : public TCipher {
public:
    static TCipherContext Context() { return { 8, 56, 4168 }; }

    explicit TCipher_Blowfish(std::string_view password = {}, std::shared_ptr<TProtection> protection = nullptr);

    std::string_view ClassName() const override { return "TCipher_Blowfish"; }
    TCipherContext ContextSizes() const override { return Context(); }
    std::span<const std::uint8_t> KnownAnswer() const override;
    void EncodeBlock(std::uint8_t* block) override;
    void DecodeBlock(std::uint8_t* block) override;
    void Init(const std::uint8_t* key, std::int32_t key_length, const std::uint8_t* initial_vector) override;

private:
    // The work area: four S-boxes of 256 words, then the 18-word P-array.
    std::uint32_t* S(int box) { return WorkWords() + 256 * box; }
    std::uint32_t* P() { return WorkWords() + 1024; }
    std::uint32_t F(std::uint32_t x);
    void Encrypt(std::uint32_t& left, std::uint32_t& right);
};

} // namespace lagmonitor
