#pragma once

#include <spawn.h>

namespace platform {

// posix_spawn attributes under which the child starts with no blocked
// signals and SIGPIPE and SIGXFSZ at their defaults, whatever the caller has
// set up for itself.
class CleanSignalsSpawnAttributes {
public:
    CleanSignalsSpawnAttributes();
    ~CleanSignalsSpawnAttributes();
    CleanSignalsSpawnAttributes(const CleanSignalsSpawnAttributes&) = delete;
    CleanSignalsSpawnAttributes& operator=(const CleanSignalsSpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

} // namespace platform
