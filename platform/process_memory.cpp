#include "platform/process_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace platform {

std::optional<ProcessHandle> ProcessHandle::Open(int pid, ProcessAccess access, int* error)
{
    if (pid <= 0) {
        if (error != nullptr) {
            *error = ESRCH;
        }
        return std::nullopt;
    }
    const std::string path = "/proc/" + std::to_string(pid) + "/mem";
    const int flags = (access == ProcessAccess::AllAccess ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return std::nullopt;
    }
    return ProcessHandle(fd);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProcessHandle::~ProcessHandle()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// One transfer, never repeated: the memory file moves all of a mapped range
// at once, so anything short means part of the range is not there.
bool ProcessHandle::Read(std::uint64_t address, std::span<std::byte> out) const
{
    if (fd_ < 0 || address > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    const ssize_t moved = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(address));
    return moved >= 0 && static_cast<std::size_t>(moved) == out.size();
}

bool ProcessHandle::Write(std::uint64_t address, std::span<const std::byte> data) const
{
    if (fd_ < 0 || address > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    const ssize_t moved = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(address));
    return moved >= 0 && static_cast<std::size_t>(moved) == data.size();
}

} // namespace platform
