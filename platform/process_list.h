#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The ids of the running processes in the order the system lists them, at
// most maxCount of them; none when the list cannot be had.
std::optional<std::vector<int>> EnumProcessIds(std::size_t maxCount = 1024);

// The file name (without folder) of the process's executable, at most 259
// characters; none when the process cannot be queried, which needs the same
// rights as reading its memory (another user's process, a kernel thread, a
// process that has ended).
std::optional<std::string> ProcessExecutableName(int pid);

} // namespace platform
