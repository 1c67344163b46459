/*
 * Converts text between UTF-8, UTF-16 code units and code page 1252, with AppendUtf8 as the one
 * UTF-8 encoder. FirstUtf8Character checks and decodes a single sequence. IsValidUtf8 walks a
 * whole text with it, and AsUtf8 and ToWindows1252 use that check to decide whether to convert at
 * all. Utf16ToUtf8 keeps a waiting high surrogate between Add calls, so Flush must close each run
 * of units.
 */
#include "platform/windows_text.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Bytes that open a UTF-8 sequence of more than one byte tell its length.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, so they
    // give 0 like continuation bytes and bytes from 0xF5 up.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsValidUtf8(std::string_view bytes)
{
    // Each step skips one whole checked sequence, so an empty text is valid and one bad sequence
    // anywhere makes the whole text invalid.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto character = FirstUtf8Character(bytes.substr(i));
        if (!character)
            return false;
        i += character->length;
    }
    return true;
}

// Code page 1252 differs from Latin-1 only in 0x80 to 0x9F; its five unused
// places keep their Latin-1 control characters.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// The code point of the UTF-8 sequence at `at` (valid text only).
std::uint32_t DecodeAt(std::string_view text, std::size_t at, std::size_t length)
{
    const auto byte
        = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + k])); };
    if (length == 1)
        return byte(0);
    // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07 for lengths 2 to 4); C3 A9
    // gives (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t codePoint = byte(0) & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    return codePoint;
}

constexpr std::uint32_t kReplacement = 0xFFFD;

} // namespace

std::optional<Utf8Character> FirstUtf8Character(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = SequenceLength(lead);
    // A sequence cut short by the end of the text fails here, before any byte past the end is
    // read.
    if (length == 0 || length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            return std::nullopt;
    }
    // It is 0 for a one-byte sequence, which none of the lead bytes tested below can have.
    const auto second = static_cast<unsigned char>(length > 1 ? text[1] : 0);
    // Overlong forms, surrogates and code points above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return std::nullopt;
    return Utf8Character { DecodeAt(text, 0, length), length };
}

void Utf16ToUtf8::Add(std::string& out, std::uint16_t unit)
{
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // A low surrogate after a waiting high one joins it: D83D then DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (low && high_ != 0) {
        AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u));
        high_ = 0;
        return;
    }
    // Any other unit first turns a waiting high surrogate into U+FFFD, so two highs in a row give
    // one U+FFFD and leave the second waiting.
    Flush(out);
    if (high)
        high_ = unit;
    else
        AppendUtf8(out, low ? kReplacement : unit);
}

void Utf16ToUtf8::Flush(std::string& out)
{
    if (high_ != 0)
        AppendUtf8(out, kReplacement);
    high_ = 0;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string CutToCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    // Counts lead bytes without validating: a byte that starts no sequence counts as one
    // character, and a sequence cut off by the end is clipped by the min below.
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[end]));
        end += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, std::min(end, text.size())));
}

std::string AsUtf8(std::string_view bytes)
{
    // Text that is valid UTF-8 is always taken as UTF-8, even when it was meant as code page 1252.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Outside 0x80 to 0x9F a byte's value is its code point, so 0xE9 becomes C3 A9.
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return out;
}

std::string ToWindows1252(std::string_view text)
{
    // Invalid text is returned unchanged, so code page bytes passed in again stay as they are.
    if (!IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = *FirstUtf8Character(text.substr(at)); // the text is valid
        const std::uint32_t codePoint = character.codePoint;
        at += character.length;
        // ASCII and U+00A0 to U+00FF keep their value as one byte. U+0080 to U+009F go to the
        // table search, where only the controls the table keeps are found.
        if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
            out += static_cast<char>(codePoint);
            continue;
        }
        char byte = '?';
        // A code point found in the table becomes 0x80 plus its index; one not found stays '?'.
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == codePoint)
                byte = static_cast<char>(0x80 + i);
        }
        out += byte;
    }
    return out;
}

} // namespace platform
