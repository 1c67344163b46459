#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The rights a process is opened with: reading its memory, or everything
// (reading and writing).
enum class ProcessAccess { VmRead, AllAccess };

// An open process whose memory can be read and written at absolute addresses.
// Owns the underlying descriptor; closing happens when the handle goes.
class ProcessHandle {
public:
    // Opened directly where the system allows it, and otherwise (EACCES,
    // EPERM) through the memory gate, the suite's one program with the right
    // to trace, when it is installed (see memory_gate_client.h). None when
    // the process does not exist or may not be opened with these rights
    // (another user's process, stricter tracing rules); then the error
    // number goes to *error when given (EACCES or EPERM for a refusal) and,
    // when the gate refused, its reason in words to *refusal (left empty
    // when there is no gate).
    static std::optional<ProcessHandle> Open(
        int pid, ProcessAccess access, int* error = nullptr, std::string* refusal = nullptr);

    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    // Moves exactly out.size() bytes from the address; anything less (an
    // unmapped address, a process that ended) is a failure.
    bool Read(std::uint64_t address, std::span<std::byte> out) const;
    // Several reads at once (one request to the gate): false unless each
    // range was read whole; what could be read is in the others all the same.
    struct Range {
        std::uint64_t address;
        std::span<std::byte> out;
    };
    bool ReadEach(std::span<const Range> ranges) const;
    // Moves exactly data.size() bytes to the address; anything less is a
    // failure. Needs AllAccess.
    bool Write(std::uint64_t address, std::span<const std::byte> data) const;

    // Opens the process as Open does, reads each range as ReadEach does and
    // closes it again; through the memory gate, one request.
    struct ReadOnceResult {
        bool opened = false;
        bool read = false;
        int error = 0; // when not opened, as Open gives it
        std::string refusal {}; // when the gate refused
    };
    static ReadOnceResult ReadOnce(int pid, ProcessAccess access, std::span<const Range> ranges);

    // Whether the process was opened through the memory gate.
    bool ThroughGate() const { return gateId_ != 0; }

private:
    ProcessHandle(int fd, std::uint64_t gateGeneration, std::uint32_t gateId)
        : fd_(fd)
        , gateGeneration_(gateGeneration)
        , gateId_(gateId)
    {
    }
    void Release();

    int fd_ = -1; // opened directly
    std::uint64_t gateGeneration_ = 0; // opened through the gate
    std::uint32_t gateId_ = 0;
};

} // namespace platform
