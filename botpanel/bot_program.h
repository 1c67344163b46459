#pragma once

#include "platform/wine_bridge.h"

#include <functional>
#include <string>

namespace botpanel {

// The bot's program file, looked up in the current folder, then along PATH.
inline constexpr const char* kBotProgram = "Vennick.exe";
// The bot's folder inside the panel's own folder.
inline constexpr const char* kBotFolder = "Vennick";

// Takes a Windows bot's start through Wine from the window's event loop:
// the bridge's answer comes when Wine is done, however long that takes.
using AwaitBotStart = std::function<void(platform::wine::PendingStart)>;

// Starts the bot without waiting. A native bot ("Vennick" without the
// extension, or a native "Vennick.exe") gets the command line as its one
// argument, unchanged; a Windows bot runs under Wine with exactly the
// command line "Vennick.exe " + commandLine (in the Windows code page 1252):
// its start is begun here and handed to awaitStart. Nothing is reported
// when no bot can be started.
void StartBotProgram(const std::string& commandLine, const AwaitBotStart& awaitStart);

} // namespace botpanel
