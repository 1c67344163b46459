#pragma once

#include "tests/support/env/scoped_env.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace launcher::testing {

// `wine` as the launcher runs it for the Wine bridge, first on PATH while
// the object lives: each one started holds until the test answers for it
// (as Wine holds while it updates its prefix), then answers as the bridge
// does: a process id for "started", a failed start for anything else. Any
// still held at the end is ended.
class HeldWine {
public:
    explicit HeldWine(const std::filesystem::path& folder);
    ~HeldWine();
    HeldWine(const HeldWine&) = delete;
    HeldWine& operator=(const HeldWine&) = delete;

    // The process id of one started since the last call, or none yet.
    std::optional<int> TakeStarted();
    // Lets one held `wine` answer; false when none waits.
    bool Release(const std::string& answer) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path release_;
    std::filesystem::path started_;
    std::set<int> taken_;
    std::optional<testsupport::ScopedEnv> path_;
};

// Whether the process has gone and been collected by its parent (a zombie
// still counts as there).
bool Gone(int pid);

} // namespace launcher::testing
