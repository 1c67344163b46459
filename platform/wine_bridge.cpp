#include "platform/wine_bridge.h"

#include "platform/executable_path.h"
#include "platform/spawn_attributes.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

extern char** environ;

namespace platform::wine {
namespace {

constexpr const char* kBridgeName = "WineBridge.exe";
constexpr const char* kBridgeVariable = "HARBINET_WINE_BRIDGE";

// Wine's first start in a prefix whose server is not running yet takes a few
// seconds; a bridge that takes longer than this is stuck and is ended.
constexpr auto kBridgeTimeout = std::chrono::seconds(30);

// The bridge's exit statuses (platform/wine_bridge/bridge_main.cpp).
constexpr int kBridgeDone = 0;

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

struct BridgeRun {
    int status = -1;
    std::string output;
};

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

// Runs `wine <bridge> arguments...` and waits until the bridge has ended.
// Its output is read until then, never to its end: a program the bridge
// starts, and Wine's own background processes, may hold it open for long.
std::optional<BridgeRun> RunBridge(std::vector<std::string> arguments)
{
    const std::filesystem::path bridge = BridgePath();
    std::error_code error;
    if (bridge.empty() || !std::filesystem::is_regular_file(bridge, error)) {
        return std::nullopt;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    UniqueFd output(fds[0]);
    UniqueFd input(fds[1]);

    std::vector<std::string> argvTexts = { "wine", bridge.string() };
    argvTexts.insert(
        argvTexts.end(), std::make_move_iterator(arguments.begin()), std::make_move_iterator(arguments.end()));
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

    // Not through StartProcess: the bridge's output is read and a stuck
    // bridge is ended after a while.
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "wine", &actions, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    input = UniqueFd();
    if (spawned != 0) {
        return std::nullopt;
    }

    BridgeRun run;
    const auto deadline = std::chrono::steady_clock::now() + kBridgeTimeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ReadAvailable(output.get(), run.output);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (done < 0) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        pollfd ready { output.get(), POLLIN, 0 };
        if (::poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN) != 0) {
            ReadAvailable(output.get(), run.output);
        } else if (ready.revents != 0) {
            // The pipe has no writer left: only the exit is still to come.
            ::usleep(20'000);
        }
    }
}

} // namespace

bool DdePoke(std::string_view service, std::string_view topic, std::string_view item, std::string_view text)
{
    const auto run = RunBridge({ "poke", Hex(service), Hex(topic), Hex(item), Hex(text) });
    return run && run->status == kBridgeDone;
}

namespace {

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
int StartedId(const std::optional<BridgeRun>& run)
{
    if (!run || run->status != kBridgeDone) {
        return -1;
    }
    int id = -1;
    const char* begin = run->output.data();
    const auto [end, parsed] = std::from_chars(begin, begin + run->output.size(), id);
    return parsed == std::errc() && end != begin && id > 0 ? id : -1;
}

} // namespace

int StartWithCommandLine(const std::filesystem::path& program, const std::string& commandLine)
{
    // CreateProcess reads the command line up to its first zero byte.
    const auto absolute = StartableProgram(program);
    if (commandLine.find('\0') != std::string::npos || !absolute) {
        return -1;
    }
    return StartedId(RunBridge({ "start", Hex(absolute->string()), Hex(commandLine) }));
}

int StartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::string further;
    for (const std::string& argument : arguments) {
        further += ' ';
        further += argument;
    }
    const auto absolute = StartableProgram(program);
    if ((argv0 + further).find('\0') != std::string::npos || !absolute) {
        return -1;
    }
    return StartedId(RunBridge({ "spawn", Hex(absolute->string()), Hex(argv0), Hex(further) }));
}

} // namespace platform::wine
