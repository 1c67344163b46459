#include "platform/wine_bridge_runs.h"

#include "platform/argv_pointers.h"
#include "platform/executable_path.h"
#include "platform/spawn_attributes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace platform::wine::runs {
namespace {

constexpr const char* kBridgeName = "WineBridge.exe";
constexpr const char* kBridgeVariable = "HARBINET_WINE_BRIDGE";

// The bridge's status when CreateProcess found Wine's server shutting down
// (platform/wine_bridge/bridge_main.cpp).
constexpr int kBridgeSessionEnding = 15;
// Wine's own status when its client cannot reach the prefix's server or
// loses it before the program runs (checked with Wine 8.0: a server folder
// the user does not own, and `wineserver -k` while a program starts, end
// `wine` with 1 and nothing on standard output). The bridge's own statuses
// are 0 and 10 to 15, so this one is Wine's.
constexpr int kWineTurnedAway = 1;

// Runs of the bridge in all for one call.
constexpr int kRuns = 3;
constexpr auto kFirstPause = std::chrono::milliseconds(500);

// Without a pidfd a run's end is looked at this often.
constexpr int kLookIntervalMs = 20;

// The bridge writes one short line; what goes beyond this is read and
// dropped, so nothing on the other end of the pipe can make us hold more.
constexpr std::size_t kOutputKept = 4096;

int MillisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

} // namespace

std::filesystem::path BridgePath()
{
    if (const char* named = std::getenv(kBridgeVariable); named != nullptr && *named != '\0') {
        return named;
    }
    const std::filesystem::path folder = ExecutableFolder();
    return folder.empty() ? std::filesystem::path() : folder / kBridgeName;
}

std::optional<int> PrintedId(const std::string& output)
{
    // "%lu\n", written in text mode: the line ends in CR LF.
    int id = 0;
    const char* begin = output.data();
    const char* end = begin + output.size();
    const auto [after, parsed] = std::from_chars(begin, end, id);
    if (parsed != std::errc() || after == begin || id <= 0) {
        return std::nullopt;
    }
    const std::string_view rest(after, static_cast<std::size_t>(end - after));
    if (!rest.starts_with("\n") && !rest.starts_with("\r\n")) {
        return std::nullopt;
    }
    return id;
}

bool NothingStarted(const RunEnd& end)
{
    if (PrintedId(end.output)) {
        return false;
    }
    return end.status == kBridgeSessionEnding || (end.status == kWineTurnedAway && end.output.empty());
}

Clock::duration PauseBefore(int run)
{
    return run < 2 ? Clock::duration::zero() : Clock::duration(kFirstPause * (1 << (run - 2)));
}

std::variant<BridgeRuns, BeginFailure> BridgeRuns::Begin(std::vector<std::string> arguments)
{
    const std::filesystem::path bridge = BridgePath();
    std::error_code error;
    if (bridge.empty() || !std::filesystem::is_regular_file(bridge, error)) {
        return BeginFailure { BeginFailure::Reason::NoBridge, bridge, {} };
    }
    BridgeRuns runs;
    runs.argv_ = { "wine", bridge.string() };
    runs.argv_.insert(
        runs.argv_.end(), std::make_move_iterator(arguments.begin()), std::make_move_iterator(arguments.end()));
    // The user's environment (WINEPREFIX among it) with Wine's messages off.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "WINEDEBUG=", 10) != 0) {
            runs.environment_.emplace_back(*entry);
        }
    }
    runs.environment_.emplace_back("WINEDEBUG=-all");
    runs.folder_ = UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!runs.folder_) {
        return BeginFailure { BeginFailure::Reason::WineNotStarted, bridge, { errno, std::system_category() } };
    }
    if (const int refusal = runs.Spawn(); refusal != 0) {
        if (refusal == ENOENT) {
            return BeginFailure { BeginFailure::Reason::NoWine, bridge, {} };
        }
        return BeginFailure { BeginFailure::Reason::WineNotStarted, bridge, { refusal, std::system_category() } };
    }
    return runs;
}

int BridgeRuns::Spawn()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
    }
    UniqueFd reader(fds[0]);
    const UniqueFd writer(fds[1]);
    std::vector<char*> argv = ArgvPointers(argv_);
    std::vector<char*> envp = ArgvPointers(environment_);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writer.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The folder current when the call was made, also for a run made after
    // the caller has moved on: the program started inherits it.
    posix_spawn_file_actions_addfchdir_np(&actions, folder_.get());
    const CleanSignalsSpawnAttributes attributes;
    pid_t pid = 0;
    // Not through StartProcess: the bridge's output is its answer.
    const int refusal = ::posix_spawnp(&pid, "wine", &actions, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (refusal != 0) {
        return refusal;
    }
    ++runs_;
    pid_ = pid;
    output_ = std::move(reader);
    outputOpen_ = true;
    written_.clear();
    ended_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return 0;
}

// Reads what the run has written so far, never to the pipe's end: the
// program the bridge starts, and Wine's own background processes, may hold
// the pipe open for long.
void BridgeRuns::ReadOutput()
{
    char buffer[256];
    while (outputOpen_) {
        pollfd ready { output_.get(), POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0) {
            return;
        }
        if ((ready.revents & POLLIN) == 0) {
            outputOpen_ = false; // no writer left, nothing to read
            return;
        }
        const ssize_t got = ::read(output_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            outputOpen_ = false;
            return;
        }
        written_.append(buffer, std::min(static_cast<std::size_t>(got), kOutputKept - written_.size()));
    }
}

std::optional<RunEnd> BridgeRuns::PollRun()
{
    ReadOutput();
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) {
        return std::nullopt;
    }
    pid_ = 0;
    ended_ = UniqueFd();
    // What it wrote just before it ended is in the pipe by now.
    ReadOutput();
    const int exitStatus = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return RunEnd { exitStatus, std::exchange(written_, std::string()) };
}

std::optional<RunEnd> BridgeRuns::Settle(RunEnd end)
{
    if (!NothingStarted(end) || runs_ >= kRuns) {
        return end;
    }
    nextRunAt_ = Clock::now() + PauseBefore(runs_ + 1);
    turnedAway_ = std::move(end);
    return std::nullopt;
}

std::optional<RunEnd> BridgeRuns::RunNext()
{
    nextRunAt_.reset();
    if (Spawn() != 0) {
        return RunEnd {};
    }
    return std::nullopt;
}

std::optional<RunEnd> BridgeRuns::EndIfEnded()
{
    if (nextRunAt_) {
        if (Clock::now() < *nextRunAt_) {
            return std::nullopt;
        }
        return RunNext();
    }
    if (pid_ <= 0) {
        return RunEnd {};
    }
    std::optional<RunEnd> end = PollRun();
    if (!end) {
        return std::nullopt;
    }
    return Settle(std::move(*end));
}

RunEnd BridgeRuns::WaitForEnd(std::optional<Clock::time_point> deadline)
{
    for (;;) {
        if (nextRunAt_) {
            if (deadline && *nextRunAt_ >= *deadline) {
                nextRunAt_.reset();
                return std::move(turnedAway_);
            }
            std::this_thread::sleep_until(*nextRunAt_);
            if (std::optional<RunEnd> end = RunNext()) {
                return std::move(*end);
            }
            continue;
        }
        if (pid_ <= 0) {
            return RunEnd {};
        }
        if (std::optional<RunEnd> end = PollRun()) {
            if (std::optional<RunEnd> last = Settle(std::move(*end))) {
                return std::move(*last);
            }
            continue;
        }
        if (deadline && Clock::now() >= *deadline) {
            // Stuck: ended, and not run again.
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
            ended_ = UniqueFd();
            return RunEnd { -1, std::exchange(written_, std::string()) };
        }
        // Until the run writes or ends; without a pidfd its end is looked
        // at from time to time.
        int timeout = ended_ ? -1 : kLookIntervalMs;
        if (deadline) {
            timeout = timeout < 0 ? MillisecondsUntil(*deadline) : std::min(timeout, MillisecondsUntil(*deadline));
        }
        pollfd ready[2] = { { outputOpen_ ? output_.get() : -1, POLLIN, 0 }, { ended_.get(), POLLIN, 0 } };
        ::poll(ready, 2, timeout);
    }
}

} // namespace platform::wine::runs
