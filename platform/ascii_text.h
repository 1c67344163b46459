#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Lower case for the letters A-Z only; every other byte stays as it is, whatever
// the locale, so names compare the same on every machine.
constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the two texts differ at most in the case of the letters A-Z.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace platform
