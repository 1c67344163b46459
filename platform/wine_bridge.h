#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Two things exist only among the Windows programs of one Wine prefix: DDE,
// and a command line given as exact text. The suite reaches them through the
// Wine bridge, a small Windows program of ours ("WineBridge.exe"), run by
// `wine` with the user's WINEPREFIX and WINEDEBUG=-all.
//
// The bridge is looked for beside the running program
// (platform::ExecutableFolder()); the environment variable
// HARBINET_WINE_BRIDGE, when set and not empty, names it instead (tests).
namespace platform::wine {

// DDE poke with CF_TEXT: connects to service and topic, sends text with its
// terminating zero to item, waits for the server's acknowledgement (at most a
// few seconds) and disconnects. The texts are bytes in the Windows ANSI code
// page. False, quietly, when there is no wine, no bridge or no server, or
// when the server does not acknowledge.
bool DdePoke(std::string_view service, std::string_view topic, std::string_view item, std::string_view text);

// Starts the Windows program under Wine with exactly commandLine as its
// command line (what its GetCommandLineA() gives: the program name and the
// arguments as one text, nothing quoted or added; bytes in the ANSI code
// page, no zero byte). The current folder is inherited. Does not wait for the
// program; gives its process id as Wine numbers it (positive), or -1 when it
// cannot be started (no wine, no bridge, no such program).
int StartWithCommandLine(const std::filesystem::path& program, const std::string& commandLine);

// Starts the Windows program under Wine with the command line that the
// run-time library's spawn writes on Windows: argv0, then each further
// argument after a single blank, nothing quoted. An argv0 that is a path of
// this system ("/...") is written as the Windows path Wine maps it to, and
// in its short (8.3) form when a file or folder of that name exists; other
// text stays as it is. Texts in the ANSI code page, no zero byte. Does not
// wait; the result as StartWithCommandLine's.
int StartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments);

} // namespace platform::wine
