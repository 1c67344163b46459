#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

// Base class of the hash and cipher classes, and the byte routines they share.
namespace lagmonitor {

// Base of every hash and cipher object. Objects are shared through
// std::shared_ptr, which does the reference counting.
class TProtection {
public:
    explicit TProtection(std::shared_ptr<TProtection> protection = nullptr);
    virtual ~TProtection();

    TProtection(const TProtection&) = delete;
    TProtection& operator=(const TProtection&) = delete;

    // The class's own name, as shown in error messages.
    virtual std::string_view ClassName() const = 0;

    const std::shared_ptr<TProtection>& Protection() const { return protection_; }
    // Changes the link only when the new one differs from the old one.
    void SetProtection(std::shared_ptr<TProtection> protection);

    // The set of protection actions, bits 0 to 4 at construction.
    std::uint8_t Actions() const { return actions_; }

private:
    std::shared_ptr<TProtection> protection_;
    std::uint8_t actions_ = 31;
};

// destination := a xor b over count bytes; destination may be a or b.
void XorBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count, std::uint8_t* destination);

// 0 when the ranges are equal, else the difference of the first unequal bytes.
int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);

// Reverses the bytes of a 32-bit word.
constexpr std::uint32_t ByteSwap32(std::uint32_t x)
{
    return (x >> 24) | ((x >> 8) & 0x0000FF00u) | ((x << 8) & 0x00FF0000u) | (x << 24);
}

// Fills count bytes with value through volatile writes, so that a fill
// meant to wipe key material is never optimised away.
void WipeBytes(std::uint8_t* data, std::size_t count, std::uint8_t value);

// True when the reference is not empty and the object is of class T.
template <class T> bool IsLiveObject(const TProtection* object)
{
    return object != nullptr && dynamic_cast<const T*>(object) != nullptr;
}

// Hook told how far a long coding job has come; none is set by default.
using TProgressHook = std::function<void(const TProtection* sender, std::int64_t done, std::int64_t total)>;
extern TProgressHook ProgressHook;
void NotifyProgress(const TProtection* sender, std::int64_t done, std::int64_t total);

// Hook shown each secret area (by name) just before its memory is given back,
// so a test can see that key material was wiped; none is set by default.
using TReleaseHook = std::function<void(std::string_view area, std::span<const std::uint8_t>)>;
extern TReleaseHook ReleaseHook;
void NotifyRelease(std::string_view area, std::span<const std::uint8_t> bytes);

} // namespace lagmonitor
