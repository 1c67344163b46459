/*
 * Finds the file for a program name, decides whether it runs natively or as an argument to wine,
 * and starts it with posix_spawn. A name containing a slash is used as given. Otherwise the
 * current folder is tried first and then each PATH folder. For a name ending in ".exe", a native
 * executable of the same name without the suffix is preferred, and a file beginning with "MZ" runs
 * under wine. PlanStart builds the file, argv and environment from that; RunPlannedStart spawns it
 * and either waits for its exit status or returns its pid, collecting the process later on a
 * detached thread.
 */
#include "platform/process_start.h"

#include "platform/argv_pointers.h"
#include "platform/ascii_text.h"
#include "platform/spawn_attributes.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// When underWine is set, file is the program that is passed to wine rather than executed itself.
struct Resolved {
    fs::path file;
    bool underWine = false;
};

bool IsExecutableFile(const fs::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const fs::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// False when the file cannot be opened or is shorter than two bytes.
bool StartsWithMz(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

bool EndsWithExe(const std::string& name)
{
    // Needs more than the suffix itself, so a name that is just ".exe" does not count; case is
    // ignored, so "GAME.EXE" counts.
    return name.size() > 4 && EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

std::vector<fs::path> PathFolders()
{
    std::vector<fs::path> folders;
    const char* path = std::getenv("PATH");
    if (!path)
        return folders;
    std::string_view rest = path;
    while (true) {
        const auto colon = rest.find(':');
        const auto entry = rest.substr(0, colon);
        // An empty entry stands for the current folder: "/bin::/usr/bin" gives "/bin", "." and
        // "/usr/bin", and a trailing colon adds "." at the end.
        folders.emplace_back(entry.empty() ? "." : std::string(entry));
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<Resolved> ResolveCandidate(const fs::path& candidate)
{
    const std::string text = candidate.string();
    if (EndsWithExe(text)) {
        // "tool.exe" with an executable "tool" beside it runs "tool" natively, without wine.
        const fs::path native = text.substr(0, text.size() - 4);
        if (IsExecutableFile(native))
            return Resolved { native, false };
    }
    if (!IsRegularFile(candidate))
        return std::nullopt;
    // The MZ check comes before the permission check, so a Windows file runs under wine whether or
    // not it has the execute bit.
    if (StartsWithMz(candidate))
        return Resolved { candidate, true };
    if (IsExecutableFile(candidate))
        return Resolved { candidate, false };
    return std::nullopt;
}

std::optional<Resolved> Resolve(const std::string& program)
{
    if (program.empty())
        return std::nullopt;
    // With a slash the path is taken as given and nothing is searched.
    if (program.find('/') != std::string::npos)
        return ResolveCandidate(program);
    // The current folder is searched before any PATH folder.
    if (auto found = ResolveCandidate(fs::path(".") / program))
        return found;
    for (const auto& folder : PathFolders())
        if (auto found = ResolveCandidate(folder / program))
            return found;
    // An ".exe" found nowhere is still handed to wine, under the name exactly as it was given.
    if (EndsWithExe(program))
        return Resolved { program, true };
    return std::nullopt;
}

std::vector<std::string> Environment(bool underWine)
{
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        variables.emplace_back(*entry);
    // Silences wine's debug output, but only when WINEDEBUG is not already set, so a user's own
    // setting wins.
    if (underWine && !std::getenv("WINEDEBUG"))
        variables.emplace_back("WINEDEBUG=-all");
    return variables;
}

int WaitForEnd(pid_t pid)
{
    int status = 0;
    // Retries only when interrupted; any other error gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Reported as a shell does: a process killed by signal 9 gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::optional<fs::path> FindOnPath(const std::string& name)
{
    for (const auto& folder : PathFolders())
        if (IsExecutableFile(folder / name))
            return folder / name;
    return std::nullopt;
}

std::optional<PlannedStart> PlanStart(
    const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    const auto resolved = Resolve(program);
    if (!resolved)
        return std::nullopt;

    // The environment depends on underWine, so only wine starts get WINEDEBUG added.
    PlannedStart start { resolved->file, {}, Environment(resolved->underWine) };
    if (resolved->underWine) {
        const auto wine = FindOnPath("wine");
        if (!wine)
            return std::nullopt;
        // Under wine, argv[0] is wine's path and argv[1] the Windows program, and argv0 is not
        // used. Natively, the resolved file runs with the caller's argv0 as argv[0].
        start.argv = { wine->string(), resolved->file.string() };
        start.file = *wine;
    } else {
        start.argv = { argv0 };
    }
    start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
    return start;
}

int RunPlannedStart(StartMode mode, PlannedStart start)
{
    auto argvPointers = ArgvPointers(start.argv);
    auto environmentPointers = ArgvPointers(start.environment);

    const CleanSignalsSpawnAttributes attributes;
    pid_t pid = 0;
    const int failed = ::posix_spawn(
        &pid, start.file.c_str(), nullptr, attributes.get(), argvPointers.data(), environmentPointers.data());
    // A spawn failure gives -1, the same value StartProcess gives when planning fails.
    if (failed != 0)
        return -1;

    if (mode == StartMode::Wait)
        return WaitForEnd(pid);
    // A started program outlives the call; collect it when it ends so it
    // never lingers as a zombie.
    std::thread([pid] { WaitForEnd(pid); }).detach();
    // The detached thread reaps this pid, so the caller's own waitpid on it may fail.
    return static_cast<int>(pid);
}

int StartProcess(
    StartMode mode, const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::optional<PlannedStart> start = PlanStart(program, argv0, arguments);
    return start ? RunPlannedStart(mode, std::move(*start)) : -1;
}

std::optional<ResolvedProgram> ResolveProgram(const std::string& program)
{
    const auto resolved = Resolve(program);
    if (!resolved)
        return std::nullopt;
    // Resolves the name as a start would, without starting anything; an ".exe" found nowhere comes
    // back with its bare name and underWine set.
    return ResolvedProgram { resolved->file, resolved->underWine };
}

} // namespace platform
