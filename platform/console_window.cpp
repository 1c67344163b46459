/*
 * Starts a program in a new terminal window. A terminal is looked up from $TERMINAL, then from a
 * fixed list searched on PATH, and its known command option decides how the command follows. The
 * program's planned start is then rewritten so that the terminal is the file started. After the
 * option comes either the helper, given a title, the working folder, the file and argv, or the
 * program's file and its arguments. The rewritten start is run without waiting.
 */
#include "platform/console_window.h"

#include "platform/executable_path.h"
#include "platform/process_start.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelperName = "ConsoleStart";
constexpr const char* kHelperVariable = "HARBINET_CONSOLE_START";

// The terminals tried after $TERMINAL and x-terminal-emulator, and the
// option after which each takes a command with its arguments as separate
// words (several take a single command text after "-e" instead).
struct KnownTerminal {
    const char* name;
    const char* commandOption; // nullptr: the command follows at once
};
constexpr KnownTerminal kTerminals[] = {
    { "x-terminal-emulator", "-e" },
    { "xterm", "-e" },
    { "konsole", "-e" },
    { "gnome-terminal", "--" },
    { "xfce4-terminal", "-x" },
    { "mate-terminal", "-x" },
    { "alacritty", "-e" },
    { "kitty", nullptr },
    { "foot", nullptr },
    { "urxvt", "-e" },
};

std::vector<std::string> CommandOptionOf(const std::string& name)
{
    for (const KnownTerminal& known : kTerminals) {
        if (name == known.name)
            return known.commandOption ? std::vector<std::string> { known.commandOption } : std::vector<std::string> {};
    }
    // A terminal we do not know: "-e" is what the others have in common.
    return { "-e" };
}

std::optional<fs::path> FindExecutable(const std::string& name)
{
    // A bare name is searched on PATH; a name with a slash must itself be an executable regular
    // file.
    if (name.find('/') == std::string::npos)
        return FindOnPath(name);
    if (::access(name.c_str(), X_OK) == 0 && fs::is_regular_file(name))
        return fs::path(name);
    return std::nullopt;
}

fs::path HelperPath()
{
    // The environment variable overrides the helper's place; otherwise it is expected beside the
    // running executable, and an empty path means there is none.
    if (const char* named = std::getenv(kHelperVariable); named != nullptr && *named != '\0')
        return named;
    const fs::path folder = ExecutableFolder();
    return folder.empty() ? fs::path() : folder / kHelperName;
}

} // namespace

std::optional<Terminal> FindTerminal()
{
    if (const char* chosen = std::getenv("TERMINAL"); chosen != nullptr && *chosen != '\0') {
        // A $TERMINAL that cannot be found is passed over rather than treated as fatal, and the
        // fixed list is still tried.
        if (const auto file = FindExecutable(chosen))
            return Terminal { *file, CommandOptionOf(file->filename().string()) };
    }
    for (const KnownTerminal& known : kTerminals) {
        if (const auto file = FindOnPath(known.name))
            return Terminal { *file, CommandOptionOf(known.name) };
    }
    return std::nullopt;
}

ConsoleStartResult StartInConsoleWindow(
    const std::string& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::optional<PlannedStart> start = PlanStart(program, argv0, arguments);
    if (!start)
        return ConsoleStartResult::ProgramNotFound;
    const std::optional<Terminal> terminal = FindTerminal();
    if (!terminal)
        return ConsoleStartResult::NoTerminal;

    std::vector<std::string> argv { terminal->file.string() };
    argv.insert(argv.end(), terminal->commandOption.begin(), terminal->commandOption.end());
    std::error_code error;
    const fs::path helper = HelperPath();
    // Error codes are ignored here: a failed lookup gives an empty folder or title rather than
    // stopping the start.
    if (!helper.empty() && fs::is_regular_file(helper, error)) {
        const fs::path folder = fs::current_path(error);
        const std::string title = fs::absolute(program, error).string();
        argv.insert(argv.end(), { helper.string(), title, folder.string(), start->file.string() });
        argv.insert(argv.end(), start->argv.begin(), start->argv.end());
    } else {
        // Without our helper the terminal starts the file itself: its
        // folder is still inherited, but argv[0] becomes the file's name.
        argv.push_back(start->file.string());
        // The plan's argv[0] is skipped, since the terminal passes the file's name in its place.
        argv.insert(argv.end(), start->argv.begin() + 1, start->argv.end());
    }
    start->file = terminal->file;
    start->argv = std::move(argv);
    // A failed run is reported as ProgramNotFound; a return of -1 from RunPlannedStart is the only
    // failure checked.
    return RunPlannedStart(StartMode::NoWait, std::move(*start)) == -1 ? ConsoleStartResult::ProgramNotFound
                                                                       : ConsoleStartResult::Started;
}

std::string NoTerminalMessage(std::string_view programName)
{
    return std::string(programName)
        + " needs a terminal window, and none was found.\nInstall xterm (Debian package xterm), or set TERMINAL "
          "to your terminal program.";
}

} // namespace platform
