#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace replay {

// The self-checking session number of a demo: three one-digit factors, three
// two-digit factors and their three products, written as fifteen digits.
struct SessionId {
    // d1 to d9 in the order they are written.
    std::array<std::int32_t, 9> numbers {};

    // Largest one-digit factor (A) and largest two-digit factor (B); their
    // product stays below 100 so every product keeps two digits.
    static constexpr std::int32_t kFactorBoundA = 9;
    static constexpr std::int32_t kFactorBoundB = 11;

    // A new session number from a pseudo-random generator seeded with `seed`
    // (the recorder passes the current time).
    static SessionId Generate(std::uint32_t seed);

    // The nine groups of 1, 2, 1, 2, 1, 2, 2, 2 and 2 characters, each read
    // like a record field (a group without digits counts 0). A text shorter
    // than 15 characters gives 0 for the groups it does not reach.
    static SessionId Parse(std::string_view text);

    // The nine numbers written with "%d%.2d%d%.2d%d%.2d%.2d%.2d%.2d".
    std::string Text() const;

    // Each product group equals the product of its two factors.
    bool IsValid() const;
};

// The one rule that turns a session text into the 32-bit number both the
// recorder and the viewer show: the text's number (leading blanks skipped, an
// optional sign, then digits up to the first other character) taken modulo
// 2^32. A text without digits gives 0.
std::uint32_t SessionNumber(std::string_view sessionText);

// SessionNumber in lower-case hexadecimal without leading zeros ("%x").
std::string SessionHex(std::string_view sessionText);

} // namespace replay
