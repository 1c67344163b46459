#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "lagmonitor/core/protection.h"

// Hash classes that turn passwords into cipher keys.
namespace lagmonitor {

class THash : public TProtection {
public:
    using TProtection::TProtection;

    // A known answer of the class, for self-checks; the monitor does not use it.
    virtual std::span<const std::uint8_t> KnownAnswer() const = 0;
    virtual void HashInit() = 0;
    virtual void HashUpdate(const void* data, std::size_t size) = 0;
    virtual void HashFinal() = 0;
    // The digest after HashFinal, DigestSize bytes in the algorithm's order.
    virtual std::uint8_t* DigestBytes() = 0;
    virtual int DigestSize() const = 0;
};

// A hash class: makes a fresh object of that class.
using THashClass = std::shared_ptr<THash> (*)();

// Base of the MD4 family: 64-byte blocks, a 32-bit byte counter and a digest
// state of up to ten 32-bit words. Derived classes give the start values and
// the compression function.
class THash_MD4 : public THash {
public:
    using THash::THash;
    // Wipes the digest state and the buffer.
    ~THash_MD4() override;

    void HashUpdate(const void* data, std::size_t size) override;
    // Pads with 0x80, zeros and the length in bits (64-bit little-endian, upper
    // half 0), compresses and clears the block buffer.
    void HashFinal() override;
    std::uint8_t* DigestBytes() override;

protected:
    // Compresses the 64 bytes in the block buffer into the digest state.
    virtual void CompressBlock() = 0;

    std::uint32_t count_ = 0;
    std::array<std::uint8_t, 64> buffer_ {};
    std::array<std::uint32_t, 10> digest_ {};
};

// RIPEMD-256 (Dobbertin, Bosselaers, Preneel), using eight digest words.
class THash_RipeMD256 : public THash_MD4 {
public:
    static std::shared_ptr<THash> Create();

    std::string_view ClassName() const override { return "THash_RipeMD256"; }
    std::span<const std::uint8_t> KnownAnswer() const override;
    void HashInit() override;
    int DigestSize() const override { return 32; }

protected:
    void CompressBlock() override;
};

// The hash class that ciphers use for password keys.
extern const THashClass DefaultKeyHashClass;

} // namespace lagmonitor
