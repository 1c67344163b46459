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
// process that has ended). A Windows program under Wine runs in the Wine
// loader, so for a loader ("wine", "wine64", "wine-preloader",
// "wine64-preloader") the name is the base name of its first argument, the
// Windows program it runs ("Fifa07.exe"); without one (none, one ending in a
// separator, one longer than any path) the loader's own.
std::optional<std::string> ProcessExecutableName(int pid);
// The same for the process whose /proc folder is open as procFolder, which
// stays that process's however its id is given again.
std::optional<std::string> ProcessExecutableNameIn(int procFolder);

// Every running process in the order the system lists them, each named by
// the base name of its first argument (after the last "\" or "/"), which
// every user may read; a process without arguments (a kernel thread), or
// whose first argument ends in a separator or is longer than any path
// (4,095 bytes), by the name the kernel keeps for it. At most 259 bytes a
// name, as the process chose them (any byte but zero). A process that ends
// while the list is taken is left out. None when the list cannot be had.
// What it costs does not grow with the length of any process's arguments.
std::optional<std::vector<std::string>> SnapshotProcessNames();

} // namespace platform
