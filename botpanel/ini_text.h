#pragma once

#include "platform/windows_text.h"

#include <string>
#include <string_view>

namespace botpanel {

// A settings value as a decimal number: read like the C library's strtod in
// the "C" locale (leading blanks skipped, the longest prefix that forms a
// decimal number used, no number giving 0), then truncated toward zero. A
// value beyond the range of an int gives INT_MIN or INT_MAX, which no reader
// accepts.
int ReadNumber(std::string_view value);

// A text as a single-line field holds it: up to its first line break (a CR
// or an LF). A break would make keys of the settings file out of the text's
// later lines. Other characters, IRC's formatting codes among them, stay.
std::string FirstLine(std::string_view text);

// The text conversions the panel's settings and command lines use.
using platform::AsUtf8;
using platform::CutToCharacters;
using platform::ToWindows1252;

} // namespace botpanel
