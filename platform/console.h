#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Character attribute bits of a text console: foreground and background
// colour, each with its own intensity bit.
inline constexpr std::uint16_t kForegroundBlue = 0x0001;
inline constexpr std::uint16_t kForegroundGreen = 0x0002;
inline constexpr std::uint16_t kForegroundRed = 0x0004;
inline constexpr std::uint16_t kForegroundIntensity = 0x0008;
inline constexpr std::uint16_t kBackgroundBlue = 0x0010;
inline constexpr std::uint16_t kBackgroundGreen = 0x0020;
inline constexpr std::uint16_t kBackgroundRed = 0x0040;
inline constexpr std::uint16_t kBackgroundIntensity = 0x0080;

// The ANSI SGR sequence that shows the following text in the colours of the
// attribute: a reset, then the foreground and background colour (the bright
// colour where the intensity bit is set).
std::string ConsoleAttributeSequence(std::uint16_t attributes);

// The attributes in force before a program changes them. A terminal cannot be
// asked for its colours, so restoring returns to its default colours.
struct ConsoleAttributes { };

ConsoleAttributes CurrentConsoleAttributes();

// Colours the text written next to `console`. Only a terminal gets the
// sequences; a file or pipe receives the plain text, as output redirected
// from a console would.
void SetConsoleTextAttribute(std::uint16_t attributes, std::FILE* console = stdout);
void RestoreConsoleAttributes(const ConsoleAttributes& saved, std::FILE* console = stdout);

} // namespace platform
