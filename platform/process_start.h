#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Whether the caller goes on at once or waits for the started program to end.
enum class StartMode { NoWait, Wait };

// Starts a program the way the run-time library's spawn does: with argv[0] as
// given, the further arguments unchanged (no shell, blanks and quotes stay
// as they are) and the caller's current folder.
//
// Which file runs: a name without "/" is looked for in the current folder,
// then along PATH. A name ending in ".exe" (any case) names the native program
// without the extension in the same folder when that exists. A file that
// starts with "MZ" is a Windows program and runs under Wine ("wine <file>
// <arguments>"; argv[0] cannot reach it, and WINEDEBUG defaults to -all). A
// bare ".exe" name found nowhere goes to Wine too, which knows its own
// programs ("notepad.exe").
//
// NoWait gives the started process's id (the layer collects it when it
// ends); Wait gives its exit status (128 + the signal when a signal ended it).
// -1 when nothing can be started.
int StartProcess(
    StartMode mode, const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments);

// The file StartProcess runs for a program name, and whether it runs under
// Wine; none when nothing would be started. A bare ".exe" name found nowhere
// gives that name with underWine set: Wine may know it.
struct ResolvedProgram {
    std::filesystem::path file;
    bool underWine = false;
};
std::optional<ResolvedProgram> ResolveProgram(const std::string& program);

// What StartProcess hands to the system for a program: the file that runs,
// its whole argv ("wine" and the file first for a Windows program) and its
// environment. None when nothing would be started.
struct PlannedStart {
    std::filesystem::path file;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
};
std::optional<PlannedStart> PlanStart(
    const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments);

// Runs a planned start; the result as StartProcess gives it.
int RunPlannedStart(StartMode mode, PlannedStart start);

// An executable file of that name in a folder of PATH (no current folder, no
// ".exe" rules); none when there is none.
std::optional<std::filesystem::path> FindOnPath(const std::string& name);

} // namespace platform
