#pragma once

#include "tests/support/x/private_x_server.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace benchmarks {

// The peak resident memory of a process in MB; 0 when it cannot be read.
inline double PeakMb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Where a launcher benchmark runs: an X server of its own, and a copy of the
// launcher in a temporary folder of its own, with its own registry, lock
// folders and Wine prefix. All of it is set in this process's environment
// (which the launchers it starts inherit), so nothing outside is read or
// changed. Removed at the end.
class LauncherBench {
public:
    explicit LauncherBench(const std::filesystem::path& launcher)
    {
        ::setenv("DISPLAY", x_.display().c_str(), 1);
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "harbinet-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make the benchmark's folder");
        root_ = pattern;
        fs::create_directories(root_ / "app");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        launcher_ = root_ / "app" / "Harbinet07";
        fs::copy_file(launcher, launcher_);
        ::setenv("HARBINET_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        ::setenv("WINEPREFIX", (root_ / "wine").c_str(), 1);
    }
    ~LauncherBench()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    LauncherBench(const LauncherBench&) = delete;
    LauncherBench& operator=(const LauncherBench&) = delete;

    // The launcher's copy.
    std::string launcher() const { return launcher_.string(); }

private:
    testsupport::PrivateXServer x_;
    std::filesystem::path root_;
    std::filesystem::path launcher_;
};

} // namespace benchmarks
