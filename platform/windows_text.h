#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Texts between UTF-8 and the Windows code page 1252, the "ANSI" code page
// of the Windows programs and files the suite meets.

// Appends a character of the Basic Multilingual Plane (up to U+FFFF) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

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
