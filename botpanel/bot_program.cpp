#include "botpanel/bot_program.h"

#include "botpanel/ini_text.h"
#include "platform/process_start.h"
#include "platform/wine_bridge.h"

#include <system_error>

namespace botpanel {

int StartBotProgram(const std::string& commandLine)
{
    const auto program = platform::ResolveProgram(kBotProgram);
    std::error_code error;
    if (!program || !std::filesystem::is_regular_file(program->file, error))
        return -1;
    // Wine would rebuild a Windows command line from an argument list by
    // quoting; the bot must get this exact text, in its code page.
    if (program->underWine)
        return platform::wine::StartWithCommandLine(
            program->file, ToWindows1252(std::string(kBotProgram) + " " + commandLine));
    return platform::StartProcess(platform::StartMode::NoWait, program->file.string(), kBotProgram, { commandLine });
}

} // namespace botpanel
