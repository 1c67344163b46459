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

// The gate's caller: its real ids (the gate's own effective ones may be
// another's) and its user namespace, which the gate never leaves.
struct Caller {
    unsigned long uid = 0;
    unsigned long gid = 0;
    dev_t namespaceDevice = 0;
    ino_t namespaceInode = 0;
    bool namespaceRead = false;
};

Caller TheCaller()
{
    Caller caller;
    caller.uid = ::getuid();
    caller.gid = ::getgid();
    struct stat own { };
    if (::stat("/proc/self/ns/user", &own) == 0) {
        caller.namespaceDevice = own.st_dev;
        caller.namespaceInode = own.st_ino;
        caller.namespaceRead = true;
    }
    return caller;
}

// What the process's "status" file says of its ids and capabilities.
struct Status {
    unsigned long uids[3] {}; // real, effective, saved
    unsigned long gids[3] {};
    bool uidsRead = false;
    bool gidsRead = false;
    int capSetsRead = 0; // of CapPrm, CapEff and CapAmb
    bool holdsCaps = false;
};

bool ReadIds(std::string_view rest, unsigned long (&ids)[3])
{
    const std::string text(rest);
    return std::sscanf(text.c_str(), "%lu %lu %lu", &ids[0], &ids[1], &ids[2]) == 3;
}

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
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with("Uid:")) {
            status.uidsRead = ReadIds(line.substr(4), status.uids);
        } else if (line.starts_with("Gid:")) {
            status.gidsRead = ReadIds(line.substr(4), status.gids);
        } else if (line.starts_with("CapPrm:") || line.starts_with("CapEff:") || line.starts_with("CapAmb:")) {
            const std::string value(line.substr(7));
            char* after = nullptr;
            const unsigned long long caps = std::strtoull(value.c_str(), &after, 16);
            if (after != value.c_str())
                ++status.capSetsRead;
            status.holdsCaps = status.holdsCaps || caps != 0;
        }
    }
    if (!status.uidsRead || !status.gidsRead || status.capSetsRead != 3)
        return std::nullopt;
    return status;
}

Opened Refused(int error, std::string reason)
{
    return Opened { -1, error, std::move(reason) };
}

bool SameUserNamespace(int procDir, const Caller& caller)
{
    struct stat target { };
    return caller.namespaceRead && ::fstatat(procDir, "ns/user", &target, 0) == 0
        && target.st_dev == caller.namespaceDevice && target.st_ino == caller.namespaceInode;
}

// The rule the system applies to a caller without any right: why the caller
// may not have the process whose /proc folder is open, or nothing when it
// may. Made whole every time, from the folder alone.
std::optional<Opened> Objection(int procDir, const Caller& caller)
{
    // Root's own processes are all given to root, dumpable or not, so the
    // dumpable test below could not tell; root opens memory with rights of
    // its own.
    if (caller.uid == 0)
        return Refused(EPERM, "The memory gate serves no program run as root.");
    const std::optional<Status> status = ReadStatus(procDir);
    if (!status)
        return Refused(ESRCH, "There is no such process.");
    for (const unsigned long uid : status->uids)
        if (uid != caller.uid)
            return Refused(EPERM, "The game runs as another user; run this program as the game's user.");
    for (const unsigned long gid : status->gids)
        if (gid != caller.gid)
            return Refused(EPERM, "The game runs in another group; run this program in the game's group.");
    if (!SameUserNamespace(procDir, caller))
        return Refused(EPERM, "The game runs in another user namespace than this program.");
    if (status->holdsCaps)
        return Refused(EPERM, "The game holds rights (capabilities) that this program does not have.");
    // The kernel gives the files in the folder of a process that is not
    // dumpable to the root of the namespace it was started in, whoever runs
    // it: in the caller's own namespace (checked above) not the caller.
    struct stat owner { };
    if (::fstatat(procDir, "status", &owner, 0) != 0)
        return Refused(ESRCH, "There is no such process.");
    if (owner.st_uid != caller.uid || owner.st_gid != caller.gid)
        return Refused(EPERM, "The game does not let other programs read its memory (it is not dumpable).");
    const std::optional<std::string> name = platform::ProcessExecutableNameIn(procDir);
    if (!name || ::strcasecmp(name->c_str(), kGameProgram) != 0)
        return Refused(EPERM, std::string("The process is not the game (") + kGameProgram + ").");
    return std::nullopt;
}

bool Ended(int pidfd)
{
    pollfd item { pidfd, POLLIN, 0 };
    return ::poll(&item, 1, 0) != 0;
}

} // namespace

Opened OpenChecked(int pid, bool writable, const std::function<void()>& beforeOpen)
{
    static const Caller caller = TheCaller();
    if (pid <= 0)
        return Refused(ESRCH, "There is no such process.");
    const Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.get() < 0)
        return Refused(ESRCH, "There is no such process.");
    const std::string folder = "/proc/" + std::to_string(pid);
    const Fd procDir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (procDir.get() < 0)
        return Refused(ESRCH, "There is no such process.");
    if (std::optional<Opened> refused = Objection(procDir.get(), caller))
        return std::move(*refused);
    if (beforeOpen)
        beforeOpen();

    Fd memory(::openat(procDir.get(), "mem", (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (memory.get() < 0) {
        const int error = errno;
        return Refused(error, "The system refused to open the game's memory.");
    }
    // The memory file holds the program the process ran at the open. The
    // process may have become another program (one with rights, dumpable
    // again) or changed its ids since the check: the whole check once more,
    // then the process still there, so every answer above was its own.
    if (std::optional<Opened> refused = Objection(procDir.get(), caller))
        return std::move(*refused);
    if (Ended(pidfd.get()))
        return Refused(ESRCH, "There is no such process.");
    return Opened { memory.release(), 0, {} };
}

} // namespace memory_gate
