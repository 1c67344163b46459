#include "platform/wine_bridge.h"

#include "platform/executable_path.h"
#include "platform/spawn_attributes.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

extern char** environ;

namespace platform::wine {
namespace {

constexpr const char* kBridgeName = "WineBridge.exe";
constexpr const char* kBridgeVariable = "HARBINET_WINE_BRIDGE";

// Wine's first start in a prefix whose server is not running yet takes a few
// seconds; a bridge that a caller waits for and that takes longer than this
// is stuck and is ended.
constexpr auto kBridgeTimeout = std::chrono::seconds(30);

// The bridge's exit statuses (platform/wine_bridge/bridge_main.cpp): done,
// its own failures, and Wine's server shutting down under it.
constexpr int kBridgeDone = 0;
constexpr int kBridgeFirstFailure = 10;
constexpr int kBridgeLastFailure = 14;
constexpr int kBridgeSessionEnding = 15;

// Runs of the bridge in all when Wine turns it away for a passing reason.
constexpr int kBridgeAttempts = 3;

// True when the bridge ended without an answer of its own because Wine did
// not let it run: a program joining a prefix's Wine server in the instant
// that server shuts down (its last program just ended) has its connection
// reset, and Wine ends it with a small status of Wine's own; or it is let in
// and every process it starts is refused. Nothing was started then, and a
// new run starts a new server. A bridge ended by a signal or killed as stuck
// (-1) is not run again.
bool TurnedAwayByWine(int status)
{
    if (status < 0 || status == kBridgeDone)
        return false;
    return status == kBridgeSessionEnding || status < kBridgeFirstFailure || status > kBridgeLastFailure;
}

std::filesystem::path BridgePath()
{
    if (const char* named = std::getenv(kBridgeVariable); named != nullptr && *named != '\0') {
        return named;
    }
    const std::filesystem::path folder = ExecutableFolder();
    return folder.empty() ? std::filesystem::path() : folder / kBridgeName;
}

// Values reach the bridge as "x" and two hex digits per byte: Wine turns our
// arguments into a Windows command line and the bridge's run-time library
// splits it again, which would change quotes, backslashes, blanks and bytes
// outside ASCII.
std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "x";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

void ReadAvailable(int fd, std::string& output)
{
    char buffer[256];
    for (;;) {
        pollfd ready { fd, POLLIN, 0 };
        if (::poll(&ready, 1, 0) <= 0) {
            return;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

// A running bridge: its process, the pipe of its output, and a descriptor
// that becomes readable when it ends (a pidfd; -1 where the kernel has none
// or a sandbox refuses it).
struct PendingStart::State {
    std::vector<std::string> arguments; // the bridge's, for another run
    int runs = 1;                       // this one among them
    pid_t pid = 0;
    UniqueFd output;
    UniqueFd ended;
    // What the bridge wrote while Poll() looked.
    std::string written;

    // Waits until the bridge has ended, or until the deadline, when there is
    // one: the bridge is then ended. Its exit status, -1 for none.
    int Wait(std::optional<std::chrono::steady_clock::time_point> deadline, std::string& text)
    {
        const pid_t child = std::exchange(pid, 0);
        if (child <= 0) {
            return -1;
        }
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child) {
                ReadAvailable(output.get(), text);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (done < 0) {
                return -1;
            }
            if (deadline && std::chrono::steady_clock::now() >= *deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                return -1;
            }
            // The output is read as it comes, never to its end: a program
            // the bridge starts, and Wine's own background processes, may
            // hold the pipe open for long.
            pollfd ready { output.get(), POLLIN, 0 };
            if (::poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN) != 0) {
                ReadAvailable(output.get(), text);
            } else if (ready.revents != 0) {
                // The pipe has no writer left: only the exit is still to come.
                ::usleep(20'000);
            }
        }
    }

    // The exit status once the bridge has ended (-1 for none), looked at
    // without waiting; none while it runs. What it wrote so far is kept in
    // `written` either way.
    std::optional<int> Poll()
    {
        if (pid <= 0) {
            return -1;
        }
        ReadAvailable(output.get(), written);
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            return std::nullopt;
        }
        pid = 0;
        if (done < 0) {
            return -1;
        }
        ReadAvailable(output.get(), written);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

namespace {

// Starts `wine <bridge> arguments...` with its output on a pipe of ours, in
// the current folder; or why it cannot.
std::variant<std::unique_ptr<PendingStart::State>, BeginFailure> SpawnBridge(std::vector<std::string> arguments)
{
    const std::filesystem::path bridge = BridgePath();
    std::error_code error;
    if (bridge.empty() || !std::filesystem::is_regular_file(bridge, error)) {
        return BeginFailure { BeginFailure::Reason::NoBridge, bridge, {} };
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        const std::error_code refused(errno, std::system_category());
        return BeginFailure { BeginFailure::Reason::WineNotStarted, bridge, refused };
    }
    auto state = std::make_unique<PendingStart::State>();
    state->output = UniqueFd(fds[0]);
    UniqueFd input(fds[1]);

    std::vector<std::string> argvTexts = { "wine", bridge.string() };
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    state->arguments = std::move(arguments);
    std::vector<char*> argv;
    for (auto& text : argvTexts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // The user's environment (WINEPREFIX among it) with Wine's messages off.
    std::string quiet = "WINEDEBUG=-all";
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "WINEDEBUG=", 10) != 0) {
            envp.push_back(*entry);
        }
    }
    envp.push_back(quiet.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, input.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const CleanSignalsSpawnAttributes attributes;

    // Not through StartProcess: the bridge's output is its answer.
    const int spawned = ::posix_spawnp(&state->pid, "wine", &actions, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == ENOENT) {
        return BeginFailure { BeginFailure::Reason::NoWine, bridge, {} };
    }
    if (spawned != 0) {
        return BeginFailure { BeginFailure::Reason::WineNotStarted, bridge, { spawned, std::system_category() } };
    }
    state->ended = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, state->pid, 0)));
    return state;
}

// Runs the bridge and waits until it has ended, at most kBridgeTimeout in
// all: a bridge that takes longer is stuck and is ended. A run that Wine
// turned away is made again. The last run's exit status, -1 for none.
int RunBridge(const std::vector<std::string>& arguments, std::string& output)
{
    const auto deadline = std::chrono::steady_clock::now() + kBridgeTimeout;
    int status = -1;
    for (int attempt = 0; attempt < kBridgeAttempts; ++attempt) {
        auto spawned = SpawnBridge(arguments);
        auto* run = std::get_if<std::unique_ptr<PendingStart::State>>(&spawned);
        if (run == nullptr) {
            return -1;
        }
        output.clear();
        status = (*run)->Wait(deadline, output);
        if (!TurnedAwayByWine(status)) {
            break;
        }
    }
    return status;
}

// A program the bridge can start: an absolute path to a regular file.
std::optional<std::filesystem::path> StartableProgram(const std::filesystem::path& program)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(program, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) {
        return std::nullopt;
    }
    return absolute;
}

// The bridge's answer to a start: the new process's id, or -1.
int StartedId(int status, const std::string& output)
{
    if (status != kBridgeDone) {
        return -1;
    }
    int id = -1;
    const char* begin = output.data();
    const auto [end, parsed] = std::from_chars(begin, begin + output.size(), id);
    return parsed == std::errc() && end != begin && id > 0 ? id : -1;
}

// The bridge's arguments for a start as the run-time library's spawn makes
// it; none when it cannot be made.
std::optional<std::vector<std::string>> SpawnArguments(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::string further;
    for (const std::string& argument : arguments) {
        further += ' ';
        further += argument;
    }
    const auto absolute = StartableProgram(program);
    if ((argv0 + further).find('\0') != std::string::npos || !absolute) {
        return std::nullopt;
    }
    return std::vector<std::string> { "spawn", Hex(absolute->string()), Hex(argv0), Hex(further) };
}

} // namespace

PendingStart::PendingStart(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

PendingStart::PendingStart(PendingStart&&) noexcept = default;
PendingStart& PendingStart::operator=(PendingStart&&) noexcept = default;

// A bridge never waited for is left to end on its own.
PendingStart::~PendingStart() = default;

int PendingStart::EndedDescriptor() const
{
    return state_ ? state_->ended.get() : -1;
}

int PendingStart::Answer()
{
    if (!state_) {
        return -1;
    }
    std::string output = std::exchange(state_->written, std::string());
    int status = state_->Wait(std::nullopt, output);
    while (TurnedAwayByWine(status) && RunAgain()) {
        output.clear();
        status = state_->Wait(std::nullopt, output);
    }
    return StartedId(status, output);
}

// A run that Wine turned away is made again, up to kBridgeAttempts runs in
// all; false when no further run could be made.
bool PendingStart::RunAgain()
{
    if (state_->runs >= kBridgeAttempts) {
        return false;
    }
    auto spawned = SpawnBridge(state_->arguments);
    auto* run = std::get_if<std::unique_ptr<State>>(&spawned);
    if (run == nullptr) {
        return false;
    }
    (*run)->runs = state_->runs + 1;
    state_ = std::move(*run);
    return true;
}

std::optional<int> PendingStart::AnswerIfEnded()
{
    if (!state_) {
        return -1;
    }
    const std::optional<int> status = state_->Poll();
    if (!status || (TurnedAwayByWine(*status) && RunAgain())) {
        return std::nullopt;
    }
    return StartedId(*status, std::exchange(state_->written, std::string()));
}

bool DdePoke(std::string_view service, std::string_view topic, std::string_view item, std::string_view text)
{
    std::string output;
    return RunBridge({ "poke", Hex(service), Hex(topic), Hex(item), Hex(text) }, output) == kBridgeDone;
}

int StartWithCommandLine(const std::filesystem::path& program, const std::string& commandLine)
{
    // CreateProcess reads the command line up to its first zero byte.
    const auto absolute = StartableProgram(program);
    if (commandLine.find('\0') != std::string::npos || !absolute) {
        return -1;
    }
    std::string output;
    const int status = RunBridge({ "start", Hex(absolute->string()), Hex(commandLine) }, output);
    return StartedId(status, output);
}

std::variant<PendingStart, BeginFailure> BeginStartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::optional<std::vector<std::string>> bridgeArguments = SpawnArguments(program, argv0, arguments);
    if (!bridgeArguments) {
        return BeginFailure { BeginFailure::Reason::NoProgram, BridgePath(), {} };
    }
    auto spawned = SpawnBridge(std::move(*bridgeArguments));
    if (auto* failure = std::get_if<BeginFailure>(&spawned)) {
        return std::move(*failure);
    }
    return PendingStart(std::get<std::unique_ptr<PendingStart::State>>(std::move(spawned)));
}

int StartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::optional<std::vector<std::string>> bridgeArguments = SpawnArguments(program, argv0, arguments);
    if (!bridgeArguments) {
        return -1;
    }
    std::string output;
    const int status = RunBridge(std::move(*bridgeArguments), output);
    return StartedId(status, output);
}

} // namespace platform::wine
