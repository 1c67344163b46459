#include "tests/support/game/game_standin_driver.h"

#include "tests/support/nobody/as_nobody.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

// Handed to posix_spawnp, so every child gets the test's environment, including DISPLAY and any
// WINEPREFIX or WINEDEBUG.
extern char** environ;

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// The command line that runs the program, as uid/gid 65534 when asked.
std::vector<std::string> CommandFor(const std::string& program, bool asNobody)
{
    return asNobody ? AsNobodyCommand(program) : std::vector<std::string> { program };
}

std::string Hex(std::string_view bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char byte : bytes) {
        // Size 3 leaves room for the two digits and the terminator.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string Address(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", address);
    return text;
}

// Nine significant digits are enough for strtof to give back the same float, e.g. 0.1f travels as
// "0.100000001".
std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Starts the program with its standard input and output (and its standard
// error too, when asked) on pipes.
int Spawn(const std::vector<std::string>& args, int& toChild, int& fromChild, bool errorsToo = false)
{
    // in carries the test's writes to the child's input, and out carries the child's output back.
    // O_CLOEXEC keeps the parent's ends out of this child and any later one, while the dup2 copies
    // at 0, 1 and 2 survive exec.
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the child");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errorsToo) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks the program up in PATH, so "wine" or a bare prefix command works. It
    // returns an error number instead of setting errno.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends have just been closed in the parent, so a read on out sees end of file once
    // the child has exited. On failure the parent's own ends are closed too before throwing.
    if (failed != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw std::runtime_error("cannot start " + args.front());
    }
    // toChild is the write end of the child's input, and fromChild is the read end of its output.
    toChild = in[1];
    fromChild = out[0];
    return pid;
}

// True when no window manager runs, or once it manages the window: it has
// then marked the window with WM_STATE and put it into its frame.
bool SettledOnTheDesktop(unsigned long window)
{
    // Opens a connection of its own on every call. Without a display it answers false, so the
    // constructor keeps polling until its deadline.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    // Under ICCCM a running window manager owns the selection WM_Sn for screen n. With no owner,
    // nothing will frame the window, so it counts as settled at once.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    bool settled = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) == None;
    if (!settled) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        // Only the property's type matters: None means the window manager has not set WM_STATE
        // yet.
        settled = XGetWindowProperty(
                      display, window, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && type != None;
        if (data != nullptr) {
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return settled;
}

// Polls without blocking every 2 ms, and the do-while checks at least once even for a zero
// timeout. A waitpid error also counts as gone, so the caller will not kill a pid it cannot reap.
bool WaitForExit(int pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || done < 0) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Gives the child 5 s to end by itself, then kills it and waits, so no zombie is left.
void EndProcess(int pid)
{
    if (!WaitForExit(pid, 5s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// One line from the descriptor, waiting at most the timeout.
std::string ReadLineFrom(int fd, std::string& pending, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once, so all partial reads share the timeout: with 10 s and a first
    // chunk after 4 s, 6 s are left. Bytes past the first '\n' stay in pending for the next call.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending.find('\n') == std::string::npos) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waitFor { fd, POLLIN, 0 };
        // Running out of time, a poll error and a poll timeout all throw.
        if (left.count() <= 0 || ::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("no answer from the child");
        }
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            throw std::runtime_error("the child closed its output");
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    // The line is returned without its '\n'.
    const std::size_t end = pending.find('\n');
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

} // namespace

GameStandIn::GameStandIn(GameStandInOptions options)
{
    // A non-empty windowsProgram chooses Wine. command, asNobody, instance and undumpable are then
    // not used.
    const bool underWine = !options.windowsProgram.empty();
    std::vector<std::string> args;
    if (underWine) {
        // Its window as Wine shows it; Wine's own messages stay out of the
        // answers.
        ::setenv("WINEDEBUG", "-all", 0);
        args = { "wine", options.windowsProgram };
    } else {
        if (!options.command.empty())
            args = options.command;
        else if (options.asNobody)
            args = AsNobodyCommand(GAME_STANDIN_PATH, options.nobodyGroup, options.fileName);
        else
            args = { GAME_STANDIN_PATH };
        args.insert(
            args.end(), { "--instance", options.instance, "--class", options.windowClass, "--title", options.title });
        if (options.undumpable) {
            args.push_back("--undumpable");
        }
    }
    ::signal(SIGPIPE, SIG_IGN); // a stand-in that has gone must not take the test with it
    // running_ is set straight away so that Stop, called from the catch below, ends the child.
    pid_ = Spawn(args, toChild_, fromChild_);
    running_ = true;
    try {
        // Wine may take a while to start its server for the prefix.
        const std::string ready = ReadLineFrom(fromChild_, pending_, underWine ? 60s : 10s);
        int pid = 0;
        unsigned long window = 0;
        if (std::sscanf(ready.c_str(), "ready %d %lu", &pid, &window) != 2 || (!underWine && pid != pid_)) {
            throw std::runtime_error("game stand-in did not start: " + ready);
        }
        // A Windows program knows neither its Unix process id nor its X
        // window: the window is the one found, the process the one started.
        window_ = window;
        // Three things are needed before it returns: a window with the class and title exists, the
        // process that platform reports for window_ is the spawned one, and that window has
        // settled. Natively the checked window is the printed one, and the search only has to
        // succeed.
        const auto deadline = std::chrono::steady_clock::now() + (underWine ? 30s : 5s);
        for (;;) {
            const auto found = platform::FindWindow(options.windowClass, options.title, options.wineProgram);
            if (found && underWine) {
                window_ = *found;
            }
            if (found && platform::WindowProcessId(window_) == pid_ && SettledOnTheDesktop(window_)) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("game stand-in window not found");
            }
            std::this_thread::sleep_for(2ms);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the child is ended here before
        // rethrowing.
        Stop();
        throw;
    }
}

GameStandIn::~GameStandIn()
{
    Stop();
}

std::string GameStandIn::ReadLine()
{
    return ReadLineFrom(fromChild_, pending_, 10s);
}

// One line goes out and one comes back. An answer such as "ok 42" gives "42", and a bare "ok"
// gives an empty string. Any other answer, such as "error ...", throws with the command in the
// message.
std::string GameStandIn::Command(const std::string& line)
{
    if (!running_) {
        throw std::runtime_error("game stand-in is not running");
    }
    const std::string text = line + "\n";
    // A short write counts as failure too.
    if (::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("game stand-in does not listen");
    }
    std::string answer = ReadLine();
    if (answer.rfind("ok", 0) != 0) {
        throw std::runtime_error("game stand-in: " + line + ": " + answer);
    }
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

void GameStandIn::SetInt(std::uint32_t address, std::int32_t value)
{
    Command("set int " + Address(address) + " " + std::to_string(value));
}

void GameStandIn::SetFloat(std::uint32_t address, float value)
{
    Command("set float " + Address(address) + " " + FloatText(value));
}

void GameStandIn::SetText(std::uint32_t address, std::string_view bytes)
{
    Command("set text " + Address(address) + " " + Hex(bytes));
}

std::int32_t GameStandIn::GetInt(std::uint32_t address)
{
    return static_cast<std::int32_t>(std::stol(Command("get int " + Address(address))));
}

float GameStandIn::GetFloat(std::uint32_t address)
{
    return std::stof(Command("get float " + Address(address)));
}

// Every two hex digits become one byte, e.g. "41420a" gives "AB\n". An odd last digit is dropped
// by the i + 1 bound.
std::string GameStandIn::GetTextBytes(std::uint32_t address)
{
    const std::string hex = Command("get text " + Address(address));
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

void GameStandIn::Apply(const std::vector<std::pair<std::uint32_t, std::variant<std::int32_t, float>>>& values)
{
    std::string line = "set";
    for (const auto& [address, value] : values) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            line += " int " + Address(address) + " " + std::to_string(*number);
        } else {
            line += " float " + Address(address) + " " + FloatText(std::get<float>(value));
        }
    }
    Command(line);
}

void GameStandIn::Iconify()
{
    Command("iconify");
}

void GameStandIn::Restore()
{
    Command("restore");
}

void GameStandIn::Stop()
{
    if (!running_) {
        return;
    }
    running_ = false;
    const std::string exit = "exit\n";
    if (::write(toChild_, exit.data(), exit.size()) == static_cast<ssize_t>(exit.size())) {
        try {
            ReadLine(); // "bye": the window is destroyed by then
        } catch (const std::exception&) {
        }
    }
    ::close(toChild_);
    ::close(fromChild_);
    toChild_ = fromChild_ = -1;
    EndProcess(pid_);
}

std::string RunGameReaderAfter(const std::vector<std::string>& prefix, const std::vector<std::string>& args)
{
    return RunGameReaderAfter(prefix, GAME_READER_PATH, args);
}

std::string RunGameReaderAfter(
    const std::vector<std::string>& prefix, const std::string& reader, const std::vector<std::string>& args)
{
    // The command is the prefix, then the reader, then the reader's arguments.
    std::vector<std::string> command = prefix;
    command.push_back(reader);
    command.insert(command.end(), args.begin(), args.end());
    int toChild = -1;
    int fromChild = -1;
    // Standard error shares the output pipe, so the two streams arrive interleaved in the order
    // they were written. The input end is closed at once, so the reader sees end of file.
    const int pid = Spawn(command, toChild, fromChild, true);
    ::close(toChild);
    std::string output;
    // Collects output until end of file or until 10 s in all have passed. A timeout does not
    // throw: it returns what arrived, and EndProcess then waits and kills.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        pollfd waitFor { fromChild, POLLIN, 0 };
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(fromChild, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fromChild);
    EndProcess(pid);
    return output;
}

// Only the first line is returned, and anything after it is discarded when the pipe closes. On
// failure the child is still reaped before rethrowing.
std::string RunGameReader(const std::vector<std::string>& args, bool asNobody)
{
    std::vector<std::string> command = CommandFor(GAME_READER_PATH, asNobody);
    command.insert(command.end(), args.begin(), args.end());
    int toChild = -1;
    int fromChild = -1;
    const int pid = Spawn(command, toChild, fromChild);
    ::close(toChild);
    std::string pending;
    std::string line;
    try {
        line = ReadLineFrom(fromChild, pending, 10s);
    } catch (const std::exception&) {
        ::close(fromChild);
        EndProcess(pid);
        throw;
    }
    ::close(fromChild);
    EndProcess(pid);
    return line;
}

// For pid 4242 the prefix is "Cannot open the memory of the game (process 4242): ". Notices naming
// other processes are not kept.
RefusalOutput ParseRefusals(const std::string& output, int pid)
{
    RefusalOutput parsed;
    std::istringstream lines(output);
    const std::string notice = "Cannot open the memory of the game (process " + std::to_string(pid) + "): ";
    for (std::string line; std::getline(lines, line);) {
        // The comparison adds 0 or 1. A line ending in "\r" would match neither test.
        parsed.none += line == "none";
        if (line.starts_with(notice))
            parsed.notices.push_back(line);
    }
    return parsed;
}

} // namespace testsupport
