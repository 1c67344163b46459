#pragma once

#include "platform/unique_fd.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

// A live process of this user holds the lock: the program runs already.
struct HeldByRunningInstance { };

// The lock could not be made at all: the folder it belongs in and why. This
// is never a running instance; the program says so and does not start.
struct LockFailure {
    std::filesystem::path folder;
    std::string reason;

    // The text of the box that says so, for the program named.
    std::string Message(std::string_view program) const;
};

// One running instance per name, like a named mutex: an exclusive lock on a
// lock file named after the MD5 of the name and the user id. The file lives
// where only the user can make files: the session's runtime folder
// ($XDG_RUNTIME_DIR, made 0700 when missing) when it is the user's own,
// writable by them and by no one else; otherwise the suite's folder in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), made 0700 and checked to be theirs.
// Never a name in a shared folder such as /tmp, which another account could
// take first. Taking and testing are one step, so two programs started at
// the same instant cannot both win. The lock is never inherited by started
// programs and ends with the object (or the process).
class InstanceLock {
public:
    using Attempt = std::variant<InstanceLock, HeldByRunningInstance, LockFailure>;

    static Attempt TryTake(std::string_view name);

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
