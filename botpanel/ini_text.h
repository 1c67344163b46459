#pragma once

#include "platform/windows_text.h"

#include <string_view>

namespace botpanel {

// A settings value as a decimal number: read like the C library's strtod in
// the "C" locale (leading blanks skipped, the longest prefix that forms a
// decimal number used, no number giving 0), then truncated toward zero. A
// value beyond the range of an int gives INT_MIN or INT_MAX, which no reader
// accepts.
int ReadNumber(std::string_view value);

// The text conversions the panel's settings and command lines use.
using platform::AsUtf8;
using platform::CutToCharacters;
using platform::ToWindows1252;

} // namespace botpanel
