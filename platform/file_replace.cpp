#include "platform/file_replace.h"

#include "platform/concat.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Writes the new content into an open file; an empty code when all went.
using ContentWriter = std::function<std::error_code(int fd)>;

std::error_code LastError()
{
    return { errno, std::generic_category() };
}

class FileTypeCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file type"; }
    std::string message(int) const override { return "Not a regular file"; }
};

// Where the bytes really go: the file a chain of symbolic links ends at, so
// the rename replaces that file and not the link.
fs::path FollowLinks(const fs::path& file)
{
    fs::path path = file;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(path, error))
            break;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The target's status when it exists, after checking that it may be written
// in place: a rename needs only the folder's permission, which must not let
// a read-only file be replaced. A keeping write takes only a free name:
// whatever stands there, a link included, is left alone.
std::error_code CheckTarget(const fs::path& file, ExistingTarget existing, std::optional<struct stat>& old)
{
    struct stat status { };
    const int found = existing == ExistingTarget::Keep ? ::lstat(file.c_str(), &status) : ::stat(file.c_str(), &status);
    if (found != 0) {
        if (errno == ENOENT)
            return {};
        return LastError();
    }
    if (existing == ExistingTarget::Keep)
        return std::make_error_code(std::errc::file_exists);
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(status.st_mode))
        return NotRegularFileError();
    // No write permission for anyone is the Windows read-only attribute, which
    // stops administrators too.
    if ((status.st_mode & 0222) == 0)
        return std::make_error_code(std::errc::permission_denied);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return LastError();
    old = status;
    return {};
}

// The process's file-creation mask, read without changing it (umask() would
// change it for a moment, for every thread); the usual 022 where the kernel
// does not tell.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    return 022;
}

// Hidden temporary files are named ".<target>.<writer's pid>.<count>.tmp".
constexpr std::string_view kTemporaryEnd = ".tmp";

// The writer's process id when `entry` names a temporary file of `target`.
std::optional<pid_t> WriterOfTemporary(std::string_view entry, std::string_view target)
{
    if (entry.size() < target.size() + 2 || entry[0] != '.' || entry.substr(1, target.size()) != target
        || entry[target.size() + 1] != '.' || !entry.ends_with(kTemporaryEnd))
        return std::nullopt;
    const std::string_view numbers
        = entry.substr(target.size() + 2, entry.size() - target.size() - 2 - kTemporaryEnd.size());
    const auto dot = numbers.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == numbers.size()
        || numbers.find_first_not_of("0123456789.") != std::string_view::npos
        || numbers.find('.', dot + 1) != std::string_view::npos)
        return std::nullopt;
    pid_t pid = 0;
    const auto [end, problem] = std::from_chars(numbers.data(), numbers.data() + dot, pid);
    if (problem != std::errc() || pid <= 0)
        return std::nullopt;
    return pid;
}

// Removes the hidden temporary files of `target` whose writers have ended: a
// writer killed between naming its file and the rename leaves one, and
// nothing else would ever remove it.
void RemoveStaleTemporaries(const fs::path& target)
{
    const std::string name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(FolderOf(target), error), end; !error && entry != end; entry.increment(error)) {
        const auto writer = WriterOfTemporary(entry->path().filename().string(), name);
        if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH)
            ::unlink(entry->path().c_str());
    }
}

// Calls `take` with fresh hidden names beside the target until one is taken
// (true) or `take` fails for another reason than the name being in use.
std::error_code TakeFreeName(const fs::path& target, fs::path& name, const std::function<bool(const fs::path&)>& take)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = FolderOf(target)
            / Concat({ ".", target.filename().string(), ".", std::to_string(::getpid()), ".",
                std::to_string(counter.fetch_add(1)), kTemporaryEnd });
        if (take(candidate)) {
            name = candidate;
            return {};
        }
        if (errno != EEXIST)
            return LastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// The file the new bytes go to; it has a name only when `name` is not empty.
struct Temporary {
    UniqueFd fd;
    fs::path name;
};

// A new, empty file that only its owner may read: without a name in the
// target's folder where the file system has such files, else under a hidden
// name beside the target.
Temporary CreateTemporary(const fs::path& target, std::error_code& error)
{
    Temporary made;
    made.fd = UniqueFd(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    error = made.fd ? std::error_code() : LastError();
    // EOPNOTSUPP: the file system has no unnamed files; EISDIR: the kernel
    // does not know them.
    if (made.fd || (error != std::errc::operation_not_supported && error != std::errc::is_a_directory))
        return made;
    made.fd = CreateHiddenTemporary(target, 0600, made.name, error);
    return made;
}

// Gives a finished unnamed temporary file a hidden name beside the target:
// only a named file can take the target's name in one rename.
std::error_code NameTemporary(Temporary& temporary, const fs::path& target)
{
    const std::string self = Concat({ "/proc/self/fd/", std::to_string(temporary.fd.get()) });
    return TakeFreeName(target, temporary.name, [&self](const fs::path& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

// The common course of both writes. `newMode` is the permission of a new
// target; an existing one keeps its own.
std::error_code WriteThroughTemporary(
    const fs::path& file, ExistingTarget existing, std::optional<mode_t> newMode, const ContentWriter& writeContent)
{
    const fs::path target = existing == ExistingTarget::Keep ? file : FollowLinks(file);
    std::optional<struct stat> old;
    if (std::error_code error = CheckTarget(target, existing, old))
        return error;
    RemoveStaleTemporaries(target);

    // Readable by its owner alone until the file has its final mode: the old
    // file's may be stricter than a new file's.
    std::error_code error;
    Temporary temporary = CreateTemporary(target, error);
    if (error)
        return error;

    // The owner first: a change of owner clears set-id bits that the mode
    // then puts back. Only root may give a file away; others keep their own.
    const int fd = temporary.fd.get();
    if (old) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::geteuid() == 0)
            error = LastError();
        if (!error && ::fchmod(fd, old->st_mode & 07777) != 0)
            error = LastError();
    } else if (::fchmod(fd, newMode.value_or(0666 & ~CurrentUmask()) & 0777) != 0) {
        error = LastError();
    }
    if (!error)
        error = writeContent(fd);
    if (!error && ::fsync(fd) != 0)
        error = LastError();
    if (!error && temporary.name.empty())
        error = NameTemporary(temporary, target);
    // Closed here, so that a failing close is seen.
    if (!error && ::close(temporary.fd.release()) != 0)
        error = LastError();
    if (!error && existing == ExistingTarget::Replace && ::rename(temporary.name.c_str(), target.c_str()) != 0)
        error = LastError();
    if (!error && existing == ExistingTarget::Keep)
        error = RenameNoReplace(temporary.name, target);
    if (error) {
        if (!temporary.name.empty())
            ::unlink(temporary.name.c_str());
        return error;
    }
    // The new name on disk too; a folder that cannot be synced changes nothing.
    if (UniqueFd dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return {};
}

} // namespace

std::error_code NotRegularFileError()
{
    static const FileTypeCategory category;
    return { 1, category };
}

UniqueFd OpenRegularFileForReading(const fs::path& file, std::error_code& error)
{
    const auto typeError = [](mode_t mode) {
        return S_ISDIR(mode) ? std::make_error_code(std::errc::is_a_directory) : NotRegularFileError();
    };
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0) {
        error = LastError();
        return UniqueFd();
    }
    if (!S_ISREG(status.st_mode)) {
        error = typeError(status.st_mode);
        return UniqueFd();
    }
    // Without waiting, and checked again: the name may have been given to a
    // FIFO since it was looked at.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &status) != 0) {
        error = LastError();
        return UniqueFd();
    }
    if (!S_ISREG(status.st_mode)) {
        error = typeError(status.st_mode);
        return UniqueFd();
    }
    error.clear();
    return fd;
}

UniqueFd CreateHiddenTemporary(const fs::path& target, mode_t mode, fs::path& name, std::error_code& error)
{
    UniqueFd fd;
    error = TakeFreeName(target, name, [&fd, mode](const fs::path& candidate) {
        fd = UniqueFd(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        return static_cast<bool>(fd);
    });
    return fd;
}

std::error_code WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return LastError();
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::optional<std::size_t> ReadFull(int fd, std::span<char> buffer)
{
    std::size_t count = 0;
    while (count < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + count, buffer.size() - count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    return count;
}

std::error_code ReplaceFileContent(const fs::path& file, std::string_view content)
{
    return WriteThroughTemporary(
        file, ExistingTarget::Replace, std::nullopt, [content](int fd) { return WriteAll(fd, content); });
}

std::error_code CopyFileWhole(const fs::path& from, const fs::path& to, ExistingTarget existing)
{
    std::error_code error;
    UniqueFd source = OpenRegularFileForReading(from, error);
    if (!source)
        return error;
    struct stat status { };
    if (::fstat(source.get(), &status) != 0)
        return LastError();
    // The permission bits alone: no set-id or sticky bit on a new file.
    return WriteThroughTemporary(to, existing, status.st_mode & 0777, [&source](int fd) -> std::error_code {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
            if (got == 0)
                return {};
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return LastError();
            }
            if (std::error_code failed = WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(got))))
                return failed;
        }
    });
}

std::error_code RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return LastError();
    // A hard link refuses an existing name too; the old name then goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return LastError();
    // No hard links either: the name is checked, then taken. Nothing such a
    // file system offers closes the moment in between.
    struct stat status { };
    if (::lstat(to.c_str(), &status) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (errno != ENOENT)
        return LastError();
    if (::rename(from.c_str(), to.c_str()) != 0)
        return LastError();
    return {};
}

} // namespace platform
