/*
 * Opens a process's memory through /proc/<pid>/mem, and falls back to the memory gate only when
 * the system refuses. A ProcessHandle holds either a descriptor (fd_ at least 0, gateId_ zero) or
 * a gate handle (fd_ -1, gateId_ nonzero). Read, ReadEach and Write check gateId_ first and send
 * the request to the gate or to pread/pwrite. Release gives up whichever of the two is held, and a
 * move leaves the source empty, so only one object closes it. ReadOnce opens, reads and closes in
 * one step, which through the gate is a single OpenRead request.
 */
#include "platform/process_memory.h"

#include "platform/memory_gate_client.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace gate = memory_gate_client;

// Returns -1 with errno set on failure; callers read errno right after this call.
int OpenDirect(int pid, bool writable)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/mem";
    return ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}

// Only a refusal is asked of the gate; a process that is not there is not
// there for the gate either.
bool Refusal(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace

std::optional<ProcessHandle> ProcessHandle::Open(int pid, ProcessAccess access, int* error, std::string* refusal)
{
    // Non-positive pids are rejected with ESRCH before any file is opened.
    if (pid <= 0) {
        if (error != nullptr) {
            *error = ESRCH;
        }
        return std::nullopt;
    }
    const bool writable = access == ProcessAccess::AllAccess;
    const int fd = OpenDirect(pid, writable);
    if (fd >= 0) {
        return ProcessHandle(fd, 0, 0);
    }
    // Kept before any later call can change errno; it is the error reported unless the gate gives
    // its own.
    int failure = errno;
    if (Refusal(failure)) {
        const gate::OpenResult opened = gate::Open(pid, writable);
        if (opened.error == 0) {
            return ProcessHandle(-1, opened.handle.generation, opened.handle.id);
        }
        // The gate's error replaces the direct one only when it gave a reason. With no gate
        // installed, or a gate that could not be asked, the reason is empty, so the caller sees
        // the original EACCES or EPERM.
        if (!opened.reason.empty()) {
            failure = opened.error;
            if (refusal != nullptr) {
                *refusal = opened.reason;
            }
        }
    }
    if (error != nullptr) {
        *error = failure;
    }
    return std::nullopt;
}

ProcessHandle::ReadOnceResult ProcessHandle::ReadOnce(int pid, ProcessAccess access, std::span<const Range> ranges)
{
    if (pid <= 0) {
        return { false, false, ESRCH, {} };
    }
    const bool writable = access == ProcessAccess::AllAccess;
    const int fd = OpenDirect(pid, writable);
    if (fd >= 0) {
        const ProcessHandle process(fd, 0, 0);
        // The local handle closes the descriptor when ReadOnce returns, so the process is opened,
        // read and closed in this one call.
        return { true, process.ReadEach(ranges), 0, {} };
    }
    const int failure = errno;
    if (!Refusal(failure)) {
        return { false, false, failure, {} };
    }
    // The spans still point at the caller's buffers, so the gate fills those buffers directly.
    std::vector<gate::ReadRange> asked;
    asked.reserve(ranges.size());
    for (const Range& range : ranges) {
        asked.push_back({ range.address, range.out });
    }
    gate::OpenReadResult result = gate::OpenRead(pid, writable, asked);
    if (result.error != 0) {
        // The same rule as in Open: the system's error is kept unless the gate explained its
        // refusal.
        return { false, false, result.reason.empty() ? failure : result.error, std::move(result.reason) };
    }
    return { true, result.read, 0, {} };
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , gateGeneration_(std::exchange(other.gateGeneration_, 0))
    , gateId_(std::exchange(other.gateId_, 0))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        // Releases what this object held first, so its earlier descriptor or gate handle is closed
        // rather than overwritten.
        Release();
        fd_ = std::exchange(other.fd_, -1);
        gateGeneration_ = std::exchange(other.gateGeneration_, 0);
        gateId_ = std::exchange(other.gateId_, 0);
    }
    return *this;
}

ProcessHandle::~ProcessHandle()
{
    Release();
}

void ProcessHandle::Release()
{
    // Resets each field after giving it up, so a later Release or the destructor does nothing
    // twice.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (gateId_ != 0) {
        gate::Close({ gateGeneration_, gateId_ });
        gateId_ = 0;
    }
}

bool ProcessHandle::Read(std::uint64_t address, std::span<std::byte> out) const
{
    const Range range { address, out };
    return ReadEach({ &range, 1 });
}

// One transfer a range, never repeated: the memory file moves all of a mapped
// range at once, so anything short means part of the range is not there.
bool ProcessHandle::ReadEach(std::span<const Range> ranges) const
{
    // A gate handle has fd_ at -1, so the gate is tried before the descriptor.
    if (gateId_ != 0) {
        std::vector<gate::ReadRange> asked;
        asked.reserve(ranges.size());
        for (const Range& range : ranges) {
            asked.push_back({ range.address, range.out });
        }
        return gate::Read({ gateGeneration_, gateId_ }, asked);
    }
    bool all = fd_ >= 0;
    for (const Range& range : ranges) {
        // An address above INT64_MAX cannot be given as a nonnegative file offset, so the read
        // fails without a call.
        if (fd_ < 0 || range.address > static_cast<std::uint64_t>(INT64_MAX)) {
            return false;
        }
        const ssize_t moved = ::pread(fd_, range.out.data(), range.out.size(), static_cast<off_t>(range.address));
        // The loop carries on after a short read, so later ranges are still filled. With a valid
        // descriptor and no ranges at all, the result is true.
        all = all && moved >= 0 && static_cast<std::size_t>(moved) == range.out.size();
    }
    return all;
}

bool ProcessHandle::Write(std::uint64_t address, std::span<const std::byte> data) const
{
    if (gateId_ != 0) {
        return gate::Write({ gateGeneration_, gateId_ }, address, data);
    }
    // The same offset bound as for reads.
    if (fd_ < 0 || address > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    const ssize_t moved = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(address));
    return moved >= 0 && static_cast<std::size_t>(moved) == data.size();
}

} // namespace platform
