#pragma once

#include <string>

namespace memory_gate {

// The memory of a process opened for the gate's caller, or why not.
struct Opened {
    int fd = -1; // the process's memory file; -1 when refused
    int error = 0; // an errno value when refused
    std::string reason; // when refused: why, in words for the user
};

// Opens the memory of the process for the caller (this program's real user)
// only when the caller could do so without any right of its own: the
// process's real, effective and saved user ids are the caller's, it holds no
// capability, it is dumpable, and it is the game (its process-list name).
// The checks and the open are tied to one process: a process that ended
// between them, its id perhaps given to another, is refused.
Opened OpenChecked(int pid, bool writable);

} // namespace memory_gate
