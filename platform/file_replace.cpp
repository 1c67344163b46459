#include "platform/file_replace.h"

#include "platform/concat.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// The target's status when it exists, after checking that it may be written
// in place: a rename needs only the folder's permission, which must not let
// a read-only file be replaced.
std::error_code CheckTarget(const fs::path& file, std::optional<struct stat>& existing)
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        return LastError();
    }
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    // No write permission for anyone is the Windows read-only attribute, which
    // stops administrators too.
    if ((status.st_mode & 0222) == 0)
        return std::make_error_code(std::errc::permission_denied);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return LastError();
    existing = status;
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

// A new, empty file beside the target, under a name no one else uses.
UniqueFd CreateTemporary(const fs::path& target, mode_t mode, fs::path& name, std::error_code& error)
{
    static std::atomic<unsigned> counter { 0 };
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder
            / Concat({ ".", target.filename().string(), ".", std::to_string(::getpid()), ".",
                std::to_string(counter.fetch_add(1)), ".tmp" });
        UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd) {
            error.clear();
            return fd;
        }
        error = LastError();
        if (error != std::errc::file_exists)
            break;
    }
    name.clear();
    return UniqueFd();
}

// Puts the temporary file in the target's place: over it, or only when the
// name is free.
std::error_code MoveIntoPlace(const fs::path& temporary, const fs::path& target, ExistingTarget existing)
{
    if (existing == ExistingTarget::Replace) {
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return LastError();
        return {};
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return LastError();
    // A file system without that rename: a hard link refuses an existing name too.
    if (::link(temporary.c_str(), target.c_str()) != 0)
        return LastError();
    ::unlink(temporary.c_str());
    return {};
}

// The common course of both writes. `newMode` is the permission of a new
// target; an existing one keeps its own.
std::error_code WriteThroughTemporary(
    const fs::path& file, ExistingTarget existing, std::optional<mode_t> newMode, const ContentWriter& writeContent)
{
    const fs::path target = FollowLinks(file);
    std::optional<struct stat> old;
    if (std::error_code error = CheckTarget(target, old))
        return error;
    if (old && existing == ExistingTarget::Keep)
        return std::make_error_code(std::errc::file_exists);

    // Readable by its owner alone until the file has its final mode: the old
    // file's may be stricter than a new file's.
    fs::path temporary;
    std::error_code error;
    UniqueFd fd = CreateTemporary(target, 0600, temporary, error);
    if (!fd)
        return error;

    // The owner first: a change of owner clears set-id bits that the mode
    // then puts back. Only root may give a file away; others keep their own.
    if (old) {
        if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0 && ::geteuid() == 0)
            error = LastError();
        if (!error && ::fchmod(fd.get(), old->st_mode & 07777) != 0)
            error = LastError();
    } else if (::fchmod(fd.get(), newMode.value_or(0666 & ~CurrentUmask()) & 0777) != 0) {
        error = LastError();
    }
    if (!error)
        error = writeContent(fd.get());
    if (!error && ::fsync(fd.get()) != 0)
        error = LastError();
    // Closed here, so that a failing close is seen.
    if (!error && ::close(fd.release()) != 0)
        error = LastError();
    if (!error)
        error = MoveIntoPlace(temporary, target, existing);
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name on disk too; a folder that cannot be synced changes nothing.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return {};
}

} // namespace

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

std::error_code ReplaceFileContent(const fs::path& file, std::string_view content)
{
    return WriteThroughTemporary(
        file, ExistingTarget::Replace, std::nullopt, [content](int fd) { return WriteAll(fd, content); });
}

std::error_code CopyFileWhole(const fs::path& from, const fs::path& to, ExistingTarget existing)
{
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source)
        return LastError();
    struct stat status { };
    if (::fstat(source.get(), &status) != 0)
        return LastError();
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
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
            if (std::error_code error = WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(got))))
                return error;
        }
    });
}

} // namespace platform
