#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// The program's side of the memory gate (memory_gate/), the suite's one
// program with the right to trace: started as this program's child the first
// time it is needed and kept for the rest of the run; it ends with the
// program (and with the thread that started it: the next open starts
// another). One request at a time, from any thread.
namespace platform::memory_gate_client {

// The gate this program uses: beside its executable, or in the folder above
// (the suite's top folder, where the install puts it, each tool in a folder
// of its own below); empty when there is none.
std::filesystem::path GatePath();

// A process opened through the gate: a handle of the gate that started for
// it (a gate started anew knows none of the earlier ones).
struct Handle {
    std::uint64_t generation = 0;
    std::uint32_t id = 0;
};

// error is an errno value; reason tells why in words when the gate refused
// (empty when there is no gate or it could not be asked).
struct OpenResult {
    Handle handle {};
    int error = 0;
    std::string reason {};
};
OpenResult Open(int pid, bool writable);

struct ReadRange {
    std::uint64_t address;
    std::span<std::byte> out;
};
// Reads every range in one request (or a few, when they are many); false
// unless each was read whole.
bool Read(Handle handle, std::span<const ReadRange> ranges);
// Opens, reads every range and closes in one request (ranges that fit in
// one); error and reason as for Open when the open was refused, read false
// unless each range was read whole.
struct OpenReadResult {
    int error = 0;
    std::string reason {};
    bool read = false;
};
OpenReadResult OpenRead(int pid, bool writable, std::span<const ReadRange> ranges);
bool Write(Handle handle, std::uint64_t address, std::span<const std::byte> data);
void Close(Handle handle);

} // namespace platform::memory_gate_client
