#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A small file system of a test's own, to make writes fail as on a full
// disk: a tmpfs of `bytes` mounted on a new empty folder inside a private
// mount namespace, which a holder process keeps until the object goes. The
// rest of the machine never sees the mount. Needs root.
//
// The test, the code under test in its process and the programs it starts
// all reach the tmpfs through Path(): by way of the holder's /proc/PID/root,
// which leads into the holder's namespace.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False when the namespace or the mount could not be made (not root).
    bool ready() const { return holder_ > 0; }

    // A path on the tmpfs.
    std::filesystem::path Path(const std::string& relative = {}) const;
    // Writes a file, creating the folders above it.
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    // The names below the folder, sorted, as paths relative to it.
    std::vector<std::string> Names() const;

    // Takes every free byte left in a filler file, so that any write of new
    // data fails with "No space left on device"; Free() gives it back.
    void Fill() const;
    void Free() const;

private:
    std::filesystem::path folder_;
    pid_t holder_ = -1;
    int release_ = -1; // closing it ends the holder
};

} // namespace testsupport
