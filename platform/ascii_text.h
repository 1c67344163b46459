#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Lower case for the letters A-Z only; every other byte stays as it is, whatever
// the locale, so names compare the same on every machine.
constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with the letters A-Z in lower case, as AsciiLower makes them.
inline std::string AsciiLowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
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

// True for the bytes that can end a line or steer the terminal that shows
// it: every byte below 0x20, and 0x7F.
constexpr bool IsControlByte(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// The text with each control byte replaced by `mark`, byte for byte: the form
// in which text from outside (a program's name, a web page, a time server)
// goes into a file of lines.
inline std::string ReplaceControlBytes(std::string_view text, char mark)
{
    std::string visible(text);
    for (char& c : visible)
        if (IsControlByte(c))
            c = mark;
    return visible;
}

} // namespace platform
