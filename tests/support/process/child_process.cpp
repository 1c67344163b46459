#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/process/poll_until.h"

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::filesystem::path& folder)
{
    if (argv.empty())
        return;
    std::vector<char*> raw;
    for (std::string& argument : argv)
        raw.push_back(argument.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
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
