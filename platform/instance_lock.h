#pragma once

#include "platform/unique_fd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// One running instance per name, like a named mutex: an exclusive lock on a
// lock file in $XDG_RUNTIME_DIR (else /tmp), named after the MD5 of the name
// and the user id. Taking and testing are one step, so two programs started
// at the same instant cannot both win. The lock is never inherited by
// started programs and ends with the object (or the process).
class InstanceLock {
public:
    // The lock of this name; none when another process holds it or the lock
    // file cannot be made.
    static std::optional<InstanceLock> TryTake(std::string_view name);

    // The name of the per-executable lock: the program's full path in lower
    // case, so copies in other folders run on their own.
    static std::string NameForExecutable(const std::filesystem::path& executable);

private:
    explicit InstanceLock(UniqueFd fd)
        : fd_(std::move(fd))
    {
    }

    UniqueFd fd_;
};

} // namespace platform
