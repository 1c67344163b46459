#include "botpanel/bot_program.h"

#include "botpanel/ini_text.h"
#include "platform/process_start.h"

#include <system_error>
#include <variant>

namespace botpanel {

void StartBotProgram(const std::string& commandLine, const AwaitBotStart& awaitStart)
{
    const auto program = platform::ResolveProgram(kBotProgram);
    std::error_code error;
    if (!program || !std::filesystem::is_regular_file(program->file, error))
        return;
    if (!program->underWine) {
        platform::StartProcess(platform::StartMode::NoWait, program->file.string(), kBotProgram, { commandLine });
        return;
    }
    // Wine would rebuild a Windows command line from an argument list by
    // quoting; the bot must get this exact text, in its code page.
    auto begun = platform::wine::BeginStartWithCommandLine(
        program->file, ToWindows1252(std::string(kBotProgram) + " " + commandLine));
    if (auto* start = std::get_if<platform::wine::PendingStart>(&begun))
        awaitStart(std::move(*start));
}

} // namespace botpanel
