#include "botpanel/bot_program.h"

#include "platform/process_start.h"

#include <system_error>

namespace botpanel {

int StartBotProgram(const std::string& commandLine)
{
    const auto program = platform::ResolveProgram(kBotProgram);
    std::error_code error;
    if (!program || !std::filesystem::is_regular_file(program->file, error))
        return -1;
    if (program->underWine)
        return -1;
    return platform::StartProcess(platform::StartMode::NoWait, program->file.string(), kBotProgram, { commandLine });
}

} // namespace botpanel
