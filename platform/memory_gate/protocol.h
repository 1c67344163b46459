#pragma once

// The messages between a program and the memory gate, its child, over a
// sequenced-packet socket pair: one request, one answer, each one packet.
// Both ends are built from the same source for the same machine, so the
// fields go in the machine's own layout.
#include <cstddef>
#include <cstdint>

namespace memory_gate {

// The gate's end of the socket pair is its descriptor 0.
inline constexpr int kGateDescriptor = 0;
// The file name of the gate, installed in the suite's top folder.
inline constexpr const char* kGateFileName = "MemoryGate";
// The process-list name of the only program the gate opens.
inline constexpr const char* kGameProgram = "Fifa07.exe";

// The most bytes one request moves, and the most ranges one read asks for.
inline constexpr std::size_t kMaxTransfer = 32 * 1024;
inline constexpr std::size_t kMaxRanges = 256;
// A refusal's reason, zero-ended, at most this long.
inline constexpr std::size_t kReasonSize = 200;

// OpenRead opens, reads and closes in one request: a tool that opens the
// game for each value pays one round trip a value.
enum class Op : std::uint32_t { Open = 1, Read = 2, Write = 3, Close = 4, OpenRead = 5 };

struct Request {
    Op op;
    std::uint32_t handle; // Read, Write, Close
    std::int32_t pid; // Open, OpenRead
    std::uint32_t writable; // Open, OpenRead: 1 for reading and writing
    std::uint64_t address; // Write
    std::uint32_t count; // Read, OpenRead: the ranges that follow; Write: the bytes that follow
    std::uint32_t reserved;
};

// A read asks for each of these, in order.
struct Range {
    std::uint64_t address;
    std::uint32_t size;
    std::uint32_t reserved;
};

// Every request but Close is answered. error is 0 or an errno value. An open
// that succeeded gives the handle; one refused gives the reason (OpenRead
// too, with no handle). A read gives
// one byte per range (1 when all of that range was read) and then each range's
// bytes in order, whether read or not.
struct Answer {
    std::int32_t error;
    std::uint32_t handle;
    char reason[kReasonSize];
};

inline constexpr std::size_t kMaxPacket = sizeof(Request) + kMaxRanges * sizeof(Range) + kMaxTransfer;

} // namespace memory_gate
