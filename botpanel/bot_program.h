#pragma once

#include <string>

namespace botpanel {

// The bot's program file, looked up in the current folder, then along PATH.
inline constexpr const char* kBotProgram = "Vennick.exe";
// The bot's folder inside the panel's own folder.
inline constexpr const char* kBotFolder = "Vennick";

// Starts the bot without waiting. A native bot ("Vennick" without the
// extension, or a native "Vennick.exe") gets the command line as its one
// argument, unchanged; a Windows bot runs under Wine with exactly the
// command line "Vennick.exe " + commandLine (in the Windows code page 1252).
// The process id (Wine's own number for a Windows bot), or -1 when no bot
// could be started.
int StartBotProgram(const std::string& commandLine);

} // namespace botpanel
