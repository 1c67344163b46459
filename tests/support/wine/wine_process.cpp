/*
 * Starts programs as children of the test process, either under wine in a prefix or directly along
 * PATH, and follows them by pid. StartChild builds the argument and environment arrays before
 * forking, ties the child to the test process and points its streams at /dev/null or a pipe, while
 * WaitFor polls waitpid until a deadline. WineProcess keeps the pipe's read end, splits what it
 * reads into lines and reaps the child at most once, through WaitForExit or else its destructor.
 */
#include "tests/support/wine/wine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// The test's environment with the given "NAME=value" entries put in place of
// (or beside) entries of the same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& additions)
{
    // Entries of environ whose name matches any addition are dropped and the additions go last, in
    // order: with PATH=/bin and WINEPREFIX=/old in environ and the addition WINEPREFIX=/p, the
    // result is PATH=/bin, WINEPREFIX=/p. Two additions of one name are both kept.
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& addition : additions) {
            replaced = replaced || nameOf(addition) == nameOf(text);
        }
        if (!replaced) {
            merged.push_back(text);
        }
    }
    merged.insert(merged.end(), additions.begin(), additions.end());
    return merged;
}

// The pointers point into the strings of texts, so texts must stay alive and unchanged until
// execvpe; the closing nullptr ends the array as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a child with stdin and stderr on /dev/null and stdout on outputFd
// (or /dev/null when it is -1); it gets SIGKILL when the test process dies.
int StartChild(std::vector<std::string> arguments, const std::vector<std::string>& additions, int outputFd)
{
    std::vector<std::string> environment = MergedEnvironment(additions);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    // A failed fork also takes this branch, so -1 goes back to the caller.
    if (child != 0) {
        return child;
    }
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died before prctl took effect, no signal will come, so the child ends
    // itself.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // dup2 does not copy the close-on-exec flag, so outputFd lives on as stdout after execvpe
    // while the O_CLOEXEC pipe ends themselves close.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(outputFd >= 0 ? outputFd : null, 1);
    ::dup2(null, 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

std::optional<int> WaitFor(int pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A killed child reads as 128 plus the signal number: SIGKILL gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // A waitpid error, such as a pid already reaped, ends the wait as a timeout does.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

WineProcess::WineProcess(const WinePrefix& prefix, const std::vector<std::string>& arguments,
    const std::vector<std::string>& extraEnvironment)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("WineProcess: no pipe");
    }
    std::vector<std::string> command = { "wine" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = prefix.Environment();
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // The parent's write end is closed next, so read sees end of output only once every process
    // holding the child's copy has let it go.
    pid_ = StartChild(command, environment, fds[1]);
    ::close(fds[1]);
    output_ = fds[0];
    if (pid_ < 0) {
        ::close(output_);
        throw std::runtime_error("WineProcess: fork failed");
    }
}

WineProcess::~WineProcess()
{
    // A child already reaped by WaitForExit is not signalled, since its pid may by then belong to
    // another process.
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
}

std::optional<std::string> WineProcess::ReadLine(std::chrono::milliseconds timeout)
{
    // Other processes of the prefix may hold the pipe open after the program
    // ends, so the end of output is not waited for: only lines.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            // With ready, CR, LF, next buffered, "ready" is returned and "next" stays in buffered_
            // until its newline arrives.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd waitFor { output_, POLLIN, 0 };
        // Timeout and poll error both give nullopt; a partial line stays buffered for the next
        // call.
        if (::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[256];
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        buffered_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<int> WineProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // Once reaped, the pid is not waited for again, so later calls give nullopt although the
    // program has ended.
    if (reaped_) {
        return std::nullopt;
    }
    const auto status = WaitFor(pid_, timeout);
    reaped_ = status.has_value();
    return status;
}

int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environmentAdditions,
    std::chrono::milliseconds timeout)
{
    const int pid = StartChild(arguments, environmentAdditions, -1);
    if (pid < 0) {
        return -1;
    }
    // On timeout the child is killed and reaped, so no zombie remains.
    if (const auto status = WaitFor(pid, timeout)) {
        return *status;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

int RunInPrefix(const WinePrefix& prefix, const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
    const std::vector<std::string>& extraEnvironment)
{
    // Builds the same wine command and environment as the WineProcess constructor, but runs it to
    // its end.
    std::vector<std::string> command = { "wine" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = prefix.Environment();
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return RunProgram(command, environment, timeout);
}

} // namespace testsupport
