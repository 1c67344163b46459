#include "platform/instance_lock.h"

#include "platform/ascii_text.h"
#include "platform/codec.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string LockFileName(std::string_view name)
{
    std::string file = "harbinet07-" + std::to_string(::getuid()) + "-";
    for (auto byte : codec::Md5(name)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        file += hex;
    }
    return file + ".lock";
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// A folder in which only this user can make or replace files.
bool OnlyTheUserMayWrite(const struct stat& folder)
{
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder to make the lock file in, or why there is none.
struct LockFolder {
    fs::path path;
    UniqueFd fd = UniqueFd();
    std::string reason;
};

// The session's runtime folder when it is the user's own and they may write
// it; none otherwise (unset, another user's as after su, or shared). A
// missing one is made as the toolkit makes it (mode 0700, the last step
// only): every instance then decides alike, whether or not the toolkit of
// an earlier one has made it meanwhile.
LockFolder RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is no runtime folder at all.
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    ::mkdir(runtime, 0700); // the checks below tell whether it may be used
    UniqueFd fd(::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folder { };
    if (!fd || ::fstat(fd.get(), &folder) != 0 || !OnlyTheUserMayWrite(folder)
        || ::faccessat(AT_FDCWD, runtime, W_OK | X_OK, AT_EACCESS) != 0)
        return {};
    return { runtime, std::move(fd), {} };
}

// The user's state folder: $XDG_STATE_HOME, else ~/.local/state with the home
// folder from $HOME or, without it, from the user database. Empty when no
// home is known.
fs::path StateHome()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return state;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return fs::path(home) / ".local" / "state";
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir) / ".local" / "state";
    return {};
}

// The suite's own folder in the user's state folder, made 0700 when it is
// missing. Taken only when it is a real folder (no link) of this user's;
// its mode is set back to 0700 when it has been opened to others.
LockFolder OwnFolder()
{
    const fs::path home = StateHome();
    if (home.empty())
        return { "~/.local/state/harbinet07", UniqueFd(), "no home folder is known" };
    LockFolder own { home / "harbinet07", UniqueFd(), {} };
    std::error_code ignored; // a failure shows below, at the folder itself
    fs::create_directories(home, ignored);
    if (::mkdir(own.path.c_str(), 0700) != 0 && errno != EEXIST) {
        own.reason = SystemReason(errno);
        return own;
    }
    own.fd = UniqueFd(::open(own.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!own.fd) {
        const int error = errno;
        struct stat entry { };
        own.reason = ::lstat(own.path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) ? "it is a link, not a folder"
                                                                                      : SystemReason(error);
        return own;
    }
    struct stat folder { };
    if (::fstat(own.fd.get(), &folder) != 0) {
        own.reason = SystemReason(errno);
    } else if (folder.st_uid != ::geteuid()) {
        own.reason = "it belongs to another user";
    } else if ((folder.st_mode & 07777) != 0700 && ::fchmod(own.fd.get(), 0700) != 0) {
        own.reason = SystemReason(errno);
    }
    if (!own.reason.empty())
        own.fd = UniqueFd();
    return own;
}

} // namespace

std::string LockFailure::Message(std::string_view program) const
{
    std::string text(program);
    text += " cannot start: it cannot make its lock file in the folder \"";
    text += folder.string();
    text += "\" (";
    text += reason;
    text += ").\nThe lock keeps a second ";
    text += program;
    text += " from running at the same time.";
    return text;
}

InstanceLock::Attempt InstanceLock::TryTake(std::string_view name)
{
    LockFolder folder = RuntimeFolder();
    if (!folder.fd)
        folder = OwnFolder();
    if (!folder.fd)
        return LockFailure { folder.path, folder.reason };
    // No other user can make a file in the folder; O_NOFOLLOW all the same,
    // so nothing found there leads elsewhere. Read access is all a lock needs.
    UniqueFd fd(
        ::openat(folder.fd.get(), LockFileName(name).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return LockFailure { folder.path, SystemReason(errno) };
    int taken = 0;
    while ((taken = ::flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (taken == 0)
        return InstanceLock(std::move(fd));
    if (errno == EWOULDBLOCK)
        return HeldByRunningInstance {};
    return LockFailure { folder.path, SystemReason(errno) };
}

std::string InstanceLock::NameForExecutable(const std::filesystem::path& executable)
{
    return AsciiLowerCase(std::filesystem::absolute(executable).lexically_normal().string());
}

} // namespace platform
