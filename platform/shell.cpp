/*
 * Opens addresses by spawning "xdg-open" with posix_spawnp, or by calling the test handler while
 * one is set. The pid of each started child is kept in a list, and every later start first reaps
 * the children that have exited, without blocking.
 */
#include "platform/shell.h"

#include "platform/spawn_attributes.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace platform {
namespace {

std::function<bool(const std::string&)>& Handler()
{
    static std::function<bool(const std::string&)> handler;
    return handler;
}

// Children started earlier are collected here, so none stays behind as a
// zombie for longer than until the next start.
std::vector<pid_t>& Started()
{
    static std::vector<pid_t> started;
    return started;
}

void CollectFinished()
{
    std::vector<pid_t>& started = Started();
    // waitpid with WNOHANG gives 0 while the child runs and its pid once reaped (or -1 on error);
    // any nonzero result drops the pid from the list.
    std::erase_if(started, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

bool ShellOpen(const std::string& address)
{
    if (Handler())
        return Handler()(address);
    CollectFinished();
    std::string program = "xdg-open";
    // Copies, because argv needs non-const char pointers.
    std::string argument = address;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    const CleanSignalsSpawnAttributes attributes;
    // PATH is searched, no file actions are given, and the child gets this process's environment.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, attributes.get(), argv, environ) != 0)
        return false;
    // Only a child that was actually started is recorded for later reaping.
    Started().push_back(pid);
    return true;
}

void SetShellOpenHandler(std::function<bool(const std::string&)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform
