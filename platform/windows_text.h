#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Texts between UTF-8 and the Windows code page 1252, the "ANSI" code page
// of the Windows programs and files the suite meets.

// Appends a character (up to U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// The character that a valid UTF-8 sequence at the start of `text` encodes,
// and the sequence's length; none when the text starts with no such sequence.
struct Utf8Character {
    std::uint32_t codePoint;
    std::size_t length;
};
std::optional<Utf8Character> FirstUtf8Character(std::string_view text);

// UTF-16 code units turned into UTF-8 one by one, as a Windows text arrives:
// a surrogate pair makes one character, and a surrogate without its partner
// becomes U+FFFD, so the result is always valid UTF-8.
class Utf16ToUtf8 {
public:
    void Add(std::string& out, std::uint16_t unit);
    // Ends a run of units: a high surrogate still waiting for its partner
    // becomes U+FFFD. Call it before appending anything else to `out`.
    void Flush(std::string& out);

private:
    std::uint16_t high_ = 0; // a high surrogate waiting for its partner
};

// The first `count` characters of a UTF-8 text (never half a character).
std::string CutToCharacters(std::string_view text, std::size_t count);

// A text in UTF-8 or in the Windows code page 1252 (files may come from a
// Windows installation), given in UTF-8: bytes that are not valid UTF-8 are
// taken as code page 1252.
std::string AsUtf8(std::string_view bytes);

// A UTF-8 text in the Windows code page 1252, as a Windows program reads
// its command line; a character the code page lacks becomes "?". Text that
// is not valid UTF-8 is taken to be in the code page already.
std::string ToWindows1252(std::string_view text);

} // namespace platform
