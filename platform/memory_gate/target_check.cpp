#include "platform/memory_gate/target_check.h"

#include "platform/memory_gate/protocol.h"
#include "platform/process_list.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace memory_gate {
namespace {

using Fd = platform::UniqueFd;

struct Status {
    unsigned long uids[3] {}; // real, effective, saved
    bool uidsRead = false;
    bool capsRead = false;
    bool holdsCaps = false;
};

std::optional<Status> ReadStatus(int procDir)
{
    const Fd file(::openat(procDir, "status", O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    Status status;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("Uid:")) {
            status.uidsRead = std::sscanf(line.c_str() + 4, "%lu %lu %lu", &status.uids[0], &status.uids[1],
                                  &status.uids[2])
                == 3;
        } else if (line.starts_with("CapPrm:") || line.starts_with("CapEff:")) {
            char* rest = nullptr;
            const unsigned long long caps = std::strtoull(line.c_str() + 7, &rest, 16);
            status.capsRead = rest != line.c_str() + 7;
            status.holdsCaps = status.holdsCaps || caps != 0;
        }
    }
    if (!status.uidsRead || !status.capsRead)
        return std::nullopt;
    return status;
}

Opened Refused(int error, std::string reason)
{
    return Opened { -1, error, std::move(reason) };
}

// Why the caller may not have this process; empty when it may. The kernel
// gives the files in the folder of a process that is not dumpable to root,
// whoever runs it.
std::string Objection(int procDir, const Status& status)
{
    const unsigned long caller = ::getuid();
    // Root's own processes are all given to root, dumpable or not, so the
    // test below could not tell; root opens memory with rights of its own.
    if (caller == 0)
        return "The memory gate serves no program run as root.";
    for (const unsigned long uid : status.uids)
        if (uid != caller)
            return "The game runs as another user; run this program as the game's user.";
    if (status.holdsCaps)
        return "The game holds rights (capabilities) that this program does not have.";
    struct stat owner { };
    if (::fstatat(procDir, "status", &owner, 0) != 0 || owner.st_uid != caller)
        return "The game does not let other programs read its memory (it is not dumpable).";
    return {};
}

bool Ended(int pidfd)
{
    pollfd item { pidfd, POLLIN, 0 };
    return ::poll(&item, 1, 0) != 0;
}

} // namespace

Opened OpenChecked(int pid, bool writable)
{
    if (pid <= 0)
        return Refused(ESRCH, "There is no such process.");
    const Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.get() < 0)
        return Refused(ESRCH, "There is no such process.");
    const std::string folder = "/proc/" + std::to_string(pid);
    const Fd procDir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (procDir.get() < 0)
        return Refused(ESRCH, "There is no such process.");
    const std::optional<Status> status = ReadStatus(procDir.get());
    if (!status)
        return Refused(ESRCH, "There is no such process.");
    if (std::string why = Objection(procDir.get(), *status); !why.empty())
        return Refused(EPERM, std::move(why));
    const std::optional<std::string> name = platform::ProcessExecutableName(pid);
    if (!name || ::strcasecmp(name->c_str(), kGameProgram) != 0)
        return Refused(EPERM, std::string("The process is not the game (") + kGameProgram + ").");

    Fd memory(::openat(procDir.get(), "mem", (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (memory.get() < 0) {
        const int error = errno;
        return Refused(error, "The system refused to open the game's memory.");
    }
    // The same process still, and still one the caller may have: it has not
    // ended (so its id was not given to another), and its files are still
    // the caller's, which they stop being when it changes its user ids or
    // gains a capability (the kernel makes it not dumpable then).
    struct stat owner { };
    if (Ended(pidfd.get()) || ::fstatat(procDir.get(), "status", &owner, 0) != 0)
        return Refused(ESRCH, "There is no such process.");
    if (owner.st_uid != ::getuid())
        return Refused(EPERM, "The game changed its user or its rights while it was opened.");
    return Opened { memory.release(), 0, {} };
}

} // namespace memory_gate
