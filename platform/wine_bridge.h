#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

// Two things exist only among the Windows programs of one Wine prefix: DDE,
// and a command line given as exact text. The suite reaches them through the
// Wine bridge, a small Windows program of ours ("WineBridge.exe"), run by
// `wine` with the user's WINEPREFIX and WINEDEBUG=-all.
//
// The bridge is looked for beside the running program
// (platform::ExecutableFolder()); the environment variable
// HARBINET_WINE_BRIDGE, when set and not empty, names it instead (tests).
//
// Wine may turn the bridge away for a passing reason: its server for the
// prefix shuts down the moment the prefix's last program ends, and a program
// that joins it in that moment is not run. Nothing has happened then, and
// each call below runs the bridge again (three runs at most) before it
// gives up.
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

// Why a start through the bridge could not begin.
struct BeginFailure {
    enum class Reason {
        NoProgram, // no such program, or texts with a zero byte
        NoBridge, // no bridge where it is looked for
        NoWine, // no `wine` on PATH
        WineNotStarted, // `wine` is there but could not be run
    };
    Reason reason = Reason::NoProgram;
    // Where the bridge was looked for.
    std::filesystem::path bridge;
    // What the system said, for WineNotStarted.
    std::error_code error;
};

// A start through the bridge under way: the bridge runs, and answers when it
// ends. Wine's first start in a prefix, or its update of the prefix after an
// upgrade, may take a long while; nothing here ends the bridge on a clock.
class PendingStart {
public:
    PendingStart(PendingStart&&) noexcept;
    PendingStart& operator=(PendingStart&&) noexcept;
    ~PendingStart();

    // Becomes readable when the bridge has ended, for an event loop to
    // watch; -1 when there is none to watch (where the kernel or a sandbox
    // refuses pidfd_open): AnswerIfEnded() then tells.
    int EndedDescriptor() const;

    // The bridge's answer: the started process's id as Wine numbers it
    // (positive), or -1. Waits for the bridge when it still runs, and for
    // its next run when Wine turned it away.
    int Answer();

    // The answer as Answer() gives it once the bridge has ended; none, at
    // once, while it still runs, and when Wine turned it away and it runs
    // again (EndedDescriptor() then names the new run's end).
    std::optional<int> AnswerIfEnded();

    // What the start holds; known only to the bridge's own code.
    struct State;

private:
    explicit PendingStart(std::unique_ptr<State> state);
    bool RunAgain();
    std::unique_ptr<State> state_;
    friend std::variant<PendingStart, BeginFailure> BeginStartAsSpawned(
        const std::filesystem::path&, const std::string&, const std::vector<std::string>&);
};

// Begins the start that StartAsSpawned makes (below), in the current folder,
// and returns at once; or says why it cannot begin.
std::variant<PendingStart, BeginFailure> BeginStartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments);

// Starts the Windows program under Wine with the command line that the
// run-time library's spawn writes on Windows: argv0, then each further
// argument after a single blank, nothing quoted. An argv0 that is a path of
// this system ("/...") is written as the Windows path Wine maps it to, and
// in its short (8.3) form when a file or folder of that name exists; other
// text stays as it is. Texts in the ANSI code page, no zero byte. Waits for
// the bridge (not for the program), at most half a minute; the result as
// StartWithCommandLine's.
int StartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments);

} // namespace platform::wine
