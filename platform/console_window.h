#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows gives a console program started from a windowed one a console
// window of its own. Here that window is the desktop's terminal: $TERMINAL,
// then "x-terminal-emulator" (Debian's choice of terminal), then a short list
// of common terminals, the first one found along PATH.
//
// The terminal runs our small program "ConsoleStart" (looked for beside the
// running program; the environment variable HARBINET_CONSOLE_START, when set
// and not empty, names it instead), which titles the window with the
// program's path, enters the program's folder and starts it with its argv[0]
// and arguments unchanged, as the terminal itself would not: terminals start
// their command with its own name as argv[0], and some of them in a folder of
// their own choosing.
namespace platform {

// A terminal found on this desktop and the option after which it takes the
// command and its arguments (none for terminals that take them as they are).
struct Terminal {
    std::filesystem::path file;
    std::vector<std::string> commandOption;
};
std::optional<Terminal> FindTerminal();

enum class ConsoleStartResult {
    Started,
    ProgramNotFound, // as StartProcess's -1: nothing to start
    NoTerminal, // the program is there, but no terminal is
};

// Starts a console program in a terminal window of its own, without waiting:
// the program file as StartProcess finds it (Windows programs under Wine),
// with argv[0], the further arguments and the caller's current folder as its
// own. Ends when its window is closed; its window closes when it ends.
ConsoleStartResult StartInConsoleWindow(
    const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments);

// The message for ConsoleStartResult::NoTerminal: names the program and what to install.
std::string NoTerminalMessage(std::string_view programName);

} // namespace platform
