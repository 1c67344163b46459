#pragma once

#include "tests/support/process/child_process.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

// Something another local account (uid/gid 65534) made first where a
// program of the test's user would make it: a lock file that account holds
// locked, a folder of its own, or a link. The folder above must let that
// account in and write. Kept while the object lives; removed at the end.
class PlantedByNobody {
public:
    enum class Kind { HeldLockFile, Folder, Link };

    PlantedByNobody(Kind kind, std::filesystem::path path, const std::filesystem::path& linkTarget = {});
    ~PlantedByNobody();
    PlantedByNobody(const PlantedByNobody&) = delete;
    PlantedByNobody& operator=(const PlantedByNobody&) = delete;

    // True once it is in place.
    bool planted() const { return planted_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::unique_ptr<ChildProcess> holder_;
    bool planted_ = false;
};

// The name an instance lock of that name would have in the shared /tmp for
// this user (the MD5 of the name in hexadecimal): a name anyone may take
// first, as a program that kept its lock there would find.
std::filesystem::path SharedTmpLockFile(std::string_view lockName);

// Where a program of this user once ended unseen, taking another account's
// lock file or a runtime folder it could not use for a running instance of
// its own, one place at a time: a lock file of that name that another account
// made and holds in the shared /tmp while no runtime folder is set, a runtime
// folder that is not there, and a runtime folder of another account (made
// below `scratch`). For each, the place is made and XDG_RUNTIME_DIR set or
// taken away, `run` is called with the place's name, and the place goes again.
// False when a place could not be made.
[[nodiscard]] bool ForEachFormerLockTrap(
    std::string_view lockName, const std::filesystem::path& scratch, const std::function<void(const char* place)>& run);

// A folder below `parent` that every account may enter and add files to,
// as /tmp is (mode 1777), with `parent` and the folders above it made
// enterable by all. For planting in a test's own scratch folder.
std::filesystem::path SharedFolderIn(const std::filesystem::path& parent);

} // namespace testsupport
