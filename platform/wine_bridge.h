#pragma once

#include <chrono>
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
// that joins it in that moment is not run. Only then, when surely nothing
// was started, each call below runs the bridge again, after a short pause
// that grows (three runs at most), in the folder and with the environment
// and arguments of the first run. A program the bridge reports started is
// the answer, whatever happens to the bridge after that; any other failure
// is final.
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
// program; waits for the bridge, at most half a minute, and gives the
// program's process id as Wine numbers it (positive), or -1 when it cannot
// be started (no wine, no bridge, no such program).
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
    // once, while it still runs, and when Wine turned it away and it is to
    // run again. Never waits: a further run that is due is made here, and
    // EndedDescriptor() then names its end.
    std::optional<int> AnswerIfEnded();

    // When Wine turned a run away, the bridge pauses before it runs again:
    // until this time, which an event loop waits for on a timer before it
    // asks AnswerIfEnded() again (EndedDescriptor() is -1 meanwhile). None
    // while a run goes on.
    std::optional<std::chrono::steady_clock::time_point> NextRunAt() const;

    // What the start holds; known only to the bridge's own code, which
    // alone makes one.
    struct State;
    explicit PendingStart(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

// Begins the start that StartWithCommandLine makes, in the current folder,
// and returns at once; or says why it cannot begin.
std::variant<PendingStart, BeginFailure> BeginStartWithCommandLine(
    const std::filesystem::path& program, const std::string& commandLine);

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
