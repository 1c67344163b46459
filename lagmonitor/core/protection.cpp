#include "lagmonitor/core/protection.h"

#include <utility>

namespace lagmonitor {

TProgressHook ProgressHook;
TReleaseHook ReleaseHook;

TProtection::TProtection(std::shared_ptr<TProtection> protection)
{
    SetProtection(std::move(protection));
}

TProtection::~TProtection()
{
    protection_.reset();
}

void TProtection::SetProtection(std::shared_ptr<TProtection> protection)
{
    if (protection != protection_)
        protection_ = std::move(protection);
}

void XorBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count, std::uint8_t* destination)
{
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
}

int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return int { a[i] } - int { b[i] };
    }
    return 0;
}

void WipeBytes(std::uint8_t* data, std::size_t count, std::uint8_t value)
{
    volatile std::uint8_t* p = data;
    for (std::size_t i = 0; i < count; ++i)
        p[i] = value;
}

void NotifyProgress(const TProtection* sender, std::int64_t done, std::int64_t total)
{
    if (ProgressHook)
        ProgressHook(sender, done, total);
}

void NotifyRelease(std::string_view area, std::span<const std::uint8_t> bytes)
{
    if (ReleaseHook)
        ReleaseHook(area, bytes);
}

} // namespace lagmonitor
