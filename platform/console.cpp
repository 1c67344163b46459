/*
 * Turns console attribute bits into ANSI SGR escape sequences and writes them only to terminals.
 * Colours are rebuilt bit by bit because the attribute order and the ANSI order differ. The saved
 * attributes carry nothing, so restoring always sends a plain reset.
 */
#include "platform/console.h"

#include <unistd.h>

namespace platform {
namespace {

// ANSI colour numbers run black, red, green, yellow, blue, magenta, cyan,
// white: red is bit 0 and blue bit 2, the other way round from the attribute.
int AnsiColour(bool red, bool green, bool blue)
{
    return (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0);
}

bool IsTerminal(std::FILE* console)
{
    return console != nullptr && isatty(fileno(console)) == 1;
}

void WriteSequence(const std::string& sequence, std::FILE* console)
{
    if (!IsTerminal(console))
        return;
    // Flushing before and after keeps the sequence between the text written before it and the text
    // written after it.
    std::fflush(console);
    std::fputs(sequence.c_str(), console);
    std::fflush(console);
}

} // namespace

std::string ConsoleAttributeSequence(std::uint16_t attributes)
{
    const int foreground
        = AnsiColour(attributes & kForegroundRed, attributes & kForegroundGreen, attributes & kForegroundBlue);
    const int background
        = AnsiColour(attributes & kBackgroundRed, attributes & kBackgroundGreen, attributes & kBackgroundBlue);
    const int foregroundBase = (attributes & kForegroundIntensity) ? 90 : 30;
    const int backgroundBase = (attributes & kBackgroundIntensity) ? 100 : 40;
    // For example, 0x0E (red, green and intense foreground, black background) gives foreground
    // 90+3 and background 40, so the sequence is ESC[0;93;40m.
    return "\x1b[0;" + std::to_string(foregroundBase + foreground) + ";" + std::to_string(backgroundBase + background)
        + "m";
}

ConsoleAttributes CurrentConsoleAttributes()
{
    return {};
}

void SetConsoleTextAttribute(std::uint16_t attributes, std::FILE* console)
{
    WriteSequence(ConsoleAttributeSequence(attributes), console);
}

void RestoreConsoleAttributes(const ConsoleAttributes&, std::FILE* console)
{
    WriteSequence("\x1b[0m", console);
}

} // namespace platform
