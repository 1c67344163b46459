#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A private 64-bit Wine prefix in a temporary folder of the test's own,
// made with `wineboot -i` (several seconds). When the object goes, every
// process of that prefix is ended (`wineserver -k`) and the folder removed.
class WinePrefix {
public:
    // True when wine, wineboot and wineserver are on PATH.
    static bool WineInstalled();

    // The prefix of this test program, made on first use and ended when the
    // program exits (its cases share it). Throws std::runtime_error when the
    // prefix cannot be made.
    static WinePrefix& Shared();

    WinePrefix(); // throws std::runtime_error when wineboot fails
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    const std::filesystem::path& path() const { return prefix_; }

    // What a child needs to run in this prefix: "WINEPREFIX=...",
    // "WINEDEBUG=-all".
    std::vector<std::string> Environment() const;

    // Puts Environment() into this process's environment, so code under test
    // that starts Wine uses the prefix.
    void UseInThisProcess() const;

    // Ends every process of the prefix and waits until they are gone.
    void KillAll() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path prefix_;
};

} // namespace testsupport
