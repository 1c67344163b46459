/*
 * Gives a test a small size-limited tmpfs that is seen only in a child process's private mount
 * namespace. A forked child unshares its namespace, makes all mounts private, mounts tmpfs on a
 * temporary folder, reports success on the ready pipe, then waits until the release pipe closes.
 * The parent reaches that filesystem through /proc/<child>/root. The destructor closes the release
 * pipe so the child exits, its mount going with its namespace, then removes the folder. Fill uses
 * up the free space, and Free gives it back.
 */
#include "tests/support/files/small_disk.h"

#include "tests/support/files/file_bytes.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

// The filler's name: hidden, and left out of Names().
constexpr const char* kFiller = ".filler";

SmallDisk::SmallDisk(std::size_t bytes)
{
    std::string pattern = (fs::temp_directory_path() / "harbinet-small-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no folder for the small disk");
    folder_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";

    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for the small disk");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls from here: the test may have threads.
        ::close(ready[0]);
        ::close(release[1]);
        char ok = 0;
        // Making mounts private first keeps the tmpfs mount from spreading back to the parent's
        // namespace.
        if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            ok = 1;
        if (::write(ready[1], &ok, 1) != 1 || !ok)
            ::_exit(1);
        char byte;
        // Blocks until the parent closes release_, which gives EOF; interrupted reads are retried.
        while (::read(release[0], &byte, 1) != 0 && errno == EINTR) { }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    const bool told = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    // Keeps the child only when it reported success. Otherwise it is reaped here and holder_ is
    // left unset.
    if (pid > 0 && told && ok) {
        holder_ = pid;
        return;
    }
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
}

SmallDisk::~SmallDisk()
{
    if (release_ >= 0)
        ::close(release_);
    if (holder_ > 0)
        ::waitpid(holder_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

fs::path SmallDisk::Path(const std::string& relative) const
{
    // Example: folder /tmp/x with holder 42 gives /proc/42/root/tmp/x.
    const fs::path root = fs::path("/proc/" + std::to_string(holder_) + "/root") / folder_.relative_path();
    return relative.empty() ? root : root / relative;
}

void SmallDisk::Write(const std::string& relative, const std::string& content) const
{
    const fs::path file = Path(relative);
    fs::create_directories(file.parent_path());
    WriteWholeFile(file, content);
}

std::string SmallDisk::Read(const std::string& relative) const
{
    return ReadWholeFile(Path(relative));
}

std::vector<std::string> SmallDisk::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Path()))
        if (entry.path().filename() != kFiller)
            names.push_back(entry.path().lexically_relative(Path()).string());
    std::sort(names.begin(), names.end());
    return names;
}

void SmallDisk::Fill() const
{
    const int fd = ::open(Path(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("no filler on the small disk");
    const std::string block(4096, '\0');
    // Whole pages first, then what a last short write still takes.
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) { }
    ::close(fd);
}

void SmallDisk::Free() const
{
    std::error_code ignored;
    // The error_code form means a missing filler is not an error.
    fs::remove(Path(kFiller), ignored);
}

} // namespace testsupport
