#pragma once

#include <filesystem>

namespace platform {

// The Windows folder of the programs: the environment variable "windir" when
// it is set and not empty; otherwise a folder of the suite's own data,
// $XDG_DATA_HOME/harbinet07/windows (~/.local/share when unset), created on
// first use. Never the file-system root.
std::filesystem::path WindowsFolder();

// The Windows folder's "system32", created on first use when missing.
std::filesystem::path SystemFolder();

} // namespace platform
