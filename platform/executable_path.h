#pragma once

#include <filesystem>

namespace platform {

// The full path of the running program's own executable; empty when it cannot
// be determined.
std::filesystem::path ExecutablePath();

// The folder that holds the running program's executable.
std::filesystem::path ExecutableFolder();

} // namespace platform
