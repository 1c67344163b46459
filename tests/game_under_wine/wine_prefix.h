#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace winetest {

// A Wine prefix of the test program's own (64-bit), under a temporary folder,
// named by WINEPREFIX for this process and its children while it lives; the
// process's TMPDIR is a folder beside it.
// Making one takes seconds: share it among the tests of a program. Its end
// ends every process of the prefix (wineserver -k) and removes the folder.
// Throws std::runtime_error when Wine cannot make the prefix.
class WinePrefix {
public:
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // The temporary folder that holds the prefix (its "prefix" subfolder)
    // and may hold the test's other files.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path prefix() const { return folder_ / "prefix"; }

    // Runs the Windows program (Wine's own, such as "reg") with the
    // arguments and waits for it; throws when it fails.
    void Run(const std::vector<std::string>& arguments) const;
    // Ends every process of the prefix and its server, which saves the
    // prefix's registry files.
    void EndServer() const;

private:
    std::filesystem::path folder_;
};

} // namespace winetest
