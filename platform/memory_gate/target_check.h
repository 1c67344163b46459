#pragma once

#include <functional>
#include <string>

namespace memory_gate {

// The memory of a process opened for the gate's caller, or why not.
struct Opened {
    int fd = -1; // the process's memory file; -1 when refused
    int error = 0; // an errno value when refused
    std::string reason; // when refused: why, in words for the user
};

// Opens the memory of the process for the caller (this program's real user
// and group) only when the system would let the caller open it without any
// right of its own: the process's real, effective and saved user ids are
// the caller's real user id, its group ids the caller's real group id; it
// holds no capability (permitted, effective or ambient); it is dumpable; it
// runs in the caller's user namespace; and it is the game (its process-list
// name). The whole check is made before the open and again after it, on the
// same process (one that ended in between, its id perhaps given to another,
// is refused): a process that became another program or changed its ids in
// between is refused too, and the memory file closed.
//
// beforeOpen runs between the first check and the open; the gate gives
// none. It lets a test change the process at that very moment.
Opened OpenChecked(int pid, bool writable, const std::function<void()>& beforeOpen = {});

} // namespace memory_gate
