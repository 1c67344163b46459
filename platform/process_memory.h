#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The rights a process is opened with: reading its memory, or everything
// (reading and writing).
enum class ProcessAccess { VmRead, AllAccess };

// An open process whose memory can be read and written at absolute addresses.
// Owns the underlying descriptor; closing happens when the handle goes.
class ProcessHandle {
public:
    // None when the process does not exist or may not be opened with these
    // rights (another user's process, stricter tracing rules); then the
    // system's error number goes to *error when given (EACCES or EPERM for a
    // refusal).
    static std::optional<ProcessHandle> Open(int pid, ProcessAccess access, int* error = nullptr);

    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    // Moves exactly out.size() bytes from the address; anything less (an
    // unmapped address, a process that ended) is a failure.
    bool Read(std::uint64_t address, std::span<std::byte> out) const;
    // Moves exactly data.size() bytes to the address; anything less is a
    // failure. Needs AllAccess.
    bool Write(std::uint64_t address, std::span<const std::byte> data) const;

private:
    explicit ProcessHandle(int fd)
        : fd_(fd)
    {
    }
    int fd_ = -1;
};

} // namespace platform
