/*
 * Creates, parses and checks session ids, and turns their text into the number users are shown.
 * Generate draws three factor pairs from a seeded generator and stores their products. Text writes
 * the nine numbers as digits; Parse splits such text back by the fixed group widths; IsValid
 * recomputes the products. SessionNumber and SessionHex read the text as one decimal number
 * wrapped to 32 bits.
 */
#include "replay/session_id.h"

#include <cstdio>
#include <random>

#include "replay/demo_field.h"

namespace replay {
namespace {

// The widths of the nine groups as Text writes them; they add up to 15 characters.
constexpr std::array<std::size_t, 9> kGroupWidths { 1, 2, 1, 2, 1, 2, 2, 2, 2 };

} // namespace

SessionId SessionId::Generate(std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::int32_t> oneDigit(1, kFactorBoundA);
    std::uniform_int_distribution<std::int32_t> twoDigit(1, kFactorBoundB);
    SessionId id;
    for (std::size_t pair = 0; pair < 3; ++pair) {
        id.numbers[pair * 2] = oneDigit(generator);
        id.numbers[pair * 2 + 1] = twoDigit(generator);
        // With the largest factors, 9 and 11, the product is 99, so every product fits the two
        // digits Text gives it.
        id.numbers[6 + pair] = id.numbers[pair * 2] * id.numbers[pair * 2 + 1];
    }
    return id;
}

SessionId SessionId::Parse(std::string_view text)
{
    SessionId id;
    std::size_t position = 0;
    for (std::size_t group = 0; group < kGroupWidths.size(); ++group) {
        // A group that starts past the end of the text is read from an empty view. substr shortens
        // a group that the end of the text cuts off.
        std::string_view part
            = position < text.size() ? text.substr(position, kGroupWidths[group]) : std::string_view {};
        id.numbers[group] = ParseDemoField(part);
        position += kGroupWidths[group];
    }
    return id;
}

std::string SessionId::Text() const
{
    // Room for nine ints of up to 12 characters each plus the terminator, so snprintf cannot cut
    // the text short.
    char buffer[9 * 12 + 1];
    std::snprintf(buffer, sizeof buffer, "%d%.2d%d%.2d%d%.2d%.2d%.2d%.2d", numbers[0], numbers[1], numbers[2],
        numbers[3], numbers[4], numbers[5], numbers[6], numbers[7], numbers[8]);
    return buffer;
}

bool SessionId::IsValid() const
{
    for (std::size_t pair = 0; pair < 3; ++pair) {
        // Widened to 64 bits so that parsed factors of any size cannot overflow the multiply.
        const std::int64_t product
            = static_cast<std::int64_t>(numbers[pair * 2]) * static_cast<std::int64_t>(numbers[pair * 2 + 1]);
        if (product != numbers[6 + pair])
            return false;
    }
    return true;
}

std::uint32_t SessionNumber(std::string_view sessionText)
{
    std::size_t i = 0;
    while (i < sessionText.size() && (sessionText[i] == ' ' || (sessionText[i] >= '\t' && sessionText[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < sessionText.size() && (sessionText[i] == '+' || sessionText[i] == '-')) {
        negative = sessionText[i] == '-';
        ++i;
    }
    std::uint32_t value = 0; // unsigned arithmetic wraps: the number modulo 2^32
    for (; i < sessionText.size() && sessionText[i] >= '0' && sessionText[i] <= '9'; ++i) {
        // A 15-digit id exceeds 2^32, so wrapping keeps the result defined. A leading '-' then
        // negates modulo 2^32 as well.
        value = value * 10u + static_cast<std::uint32_t>(sessionText[i] - '0');
    }
    return negative ? 0u - value : value;
}

std::string SessionHex(std::string_view sessionText)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", SessionNumber(sessionText));
    return buffer;
}

} // namespace replay
