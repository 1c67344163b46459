/*
 * Starts a program with posix_spawnp and owns it until destruction. Options can put its standard
 * input and output on pipes for line-by-line talk, send its output to a file, set its working
 * folder, or replace its environment. ReadLine buffers what the child writes and hands back one
 * line at a time. Kill and WaitForExit both reap the child and store its exit code, so whichever
 * runs first decides that code. When spawning fails, pid_ stays unset and neither of them reports
 * an exit code.
 */
#include "child_process.h"

#include "platform/argv_pointers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process/poll_until.h"

extern char** environ;

namespace testsupport {
ChildProcess::ChildProcess(std::vector<std::string> argv)
    : ChildProcess(std::move(argv), Options {})
{
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const Options& options)
{
    if (argv.empty())
        return;
    std::vector<char*> raw = platform::ArgvPointers(argv);
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string> {});
    std::vector<char*> envp = platform::ArgvPointers(environment);
    int in[2] = { -1, -1 };
    int out[2] = { -1, -1 };
    // Both pipes are close-on-exec; the dup2 actions give the child fresh copies on descriptors 0
    // and 1 without that flag, so only those copies survive the exec.
    if (options.talk && (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0))
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    if (options.talk) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    } else if (!options.output.empty()) {
        // The output file applies only when talk is off, since talk already takes descriptor 1.
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int failed
        = ::posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so ReadLine sees end of file once the child exits, and
    // the child sees end of input when CloseInput runs.
    if (options.talk) {
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    if (!failed)
        pid_ = pid;
}

ChildProcess::~ChildProcess()
{
    Kill();
    CloseInput();
    if (fromChild_ >= 0)
        ::close(fromChild_);
}

bool ChildProcess::SayLine(const std::string& line)
{
    const std::string text = line + "\n";
    ::signal(SIGPIPE, SIG_IGN); // a child that has gone must not take the test with it
    return toChild_ >= 0 && ::write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads until a newline is buffered; a last line without a newline is never returned.
    while (fromChild_ >= 0 && pending_.find('\n') == std::string::npos) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waitFor { fromChild_, POLLIN, 0 };
        // The remaining time is worked out again each round, so many small reads still stop at the
        // one deadline.
        if (left.count() <= 0 || ::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t got = ::read(fromChild_, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

void ChildProcess::CloseInput()
{
    if (toChild_ >= 0) {
        ::close(toChild_);
        toChild_ = -1;
    }
}

void ChildProcess::Kill()
{
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return exitCode_;
    PollUntil(
        [&] {
            int status = 0;
            if (!exitCode_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_.has_value();
        },
        timeout, std::chrono::milliseconds(10));
    return exitCode_;
}

} // namespace testsupport
