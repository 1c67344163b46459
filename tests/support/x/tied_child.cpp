/*
 * Starts and stops helper processes of a test by fork and execvpe. StartTiedChild prepares every
 * array before forking and sets the parent-death signal in the child; StopTiedChild asks with
 * SIGTERM, escalates to SIGKILL after the grace time and reaps the pid.
 */
#include "tests/support/x/tied_child.h"

#include "platform/argv_pointers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {
int StartTiedChild(std::vector<std::string> argv, std::optional<std::vector<std::string>> environment, int keepFd)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    const std::vector<char*> args = platform::ArgvPointers(argv);
    std::vector<char*> variables;
    if (environment)
        variables = platform::ArgvPointers(*environment);
    // Without an environment the child gets the test's current one through environ.
    char** const envp = environment ? variables.data() : environ;

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start " + argv.front());
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Guards the gap before prctl: if the parent already died, no SIGKILL would come.
        if (::getppid() != parent)
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // Clearing FD_CLOEXEC lets keepFd survive execvpe while other close-on-exec descriptors
        // close.
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        ::execvpe(args[0], args.data(), envp);
        ::_exit(127);
    }
    return child;
}

void StopTiedChild(int pid, std::chrono::milliseconds grace)
{
    // kill with 0 or a negative pid would reach a whole process group or every process, so such
    // pids are skipped.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (true) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // An error, such as a pid already reaped, ends it without SIGKILL.
        if (done == pid || done < 0)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace testsupport
