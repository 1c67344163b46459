#include "child_process.h"

#include "tests/support/process/argv_pointers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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
    std::vector<char*> raw = ArgvPointers(argv);
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string> {});
    std::vector<char*> envp = ArgvPointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    if (!options.output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed
        = ::posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (!failed)
        pid_ = pid;
}

ChildProcess::~ChildProcess()
{
    Kill();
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
