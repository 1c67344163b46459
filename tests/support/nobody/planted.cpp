/*
 * Plants things as uid 65534 by starting the planter program through setpriv. The planter is kept
 * alive as long as the PlantedByNobody object, so a held lock stays held, and what it made is
 * removed afterwards. ForEachFormerLockTrap walks three such setups in turn, each with its own
 * XDG_RUNTIME_DIR value.
 */
#include "tests/support/nobody/planted.h"

#include "platform/codec.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/nobody/as_nobody.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

const char* KindArgument(PlantedByNobody::Kind kind)
{
    switch (kind) {
    case PlantedByNobody::Kind::HeldLockFile:
        return "lock";
    case PlantedByNobody::Kind::Folder:
        return "folder";
    case PlantedByNobody::Kind::Link:
        return "link";
    }
    return "";
}

} // namespace

PlantedByNobody::PlantedByNobody(Kind kind, fs::path path, const fs::path& linkTarget)
    : path_(std::move(path))
{
    // What an earlier run left there would be in the way.
    std::error_code ignored;
    fs::remove(path_, ignored);
    std::vector<std::string> command = AsNobodyCommand(PLANTER_PATH);
    command.push_back(KindArgument(kind));
    command.push_back(path_.string());
    if (kind == Kind::Link)
        command.push_back(linkTarget.string());
    holder_ = std::make_unique<ChildProcess>(command, ChildProcess::Options { .talk = true });
    // The planter prints "planted" only once the thing exists; any other line, the end of its
    // output, or thirty seconds of silence leaves planted_ false.
    planted_ = holder_->ReadLine(std::chrono::seconds(30)) == std::optional<std::string>("planted");
}

PlantedByNobody::~PlantedByNobody()
{
    // Closing the child's input is the planter's cue to exit, which releases a held lock before
    // the path is removed.
    holder_->CloseInput();
    holder_->WaitForExit(std::chrono::seconds(30));
    holder_.reset();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path SharedTmpLockFile(std::string_view lockName)
{
    // For uid 1000 this gives harbinet07-1000- followed by the 32 hex digits of the 16-byte MD5,
    // then .lock.
    std::string file = "harbinet07-" + std::to_string(::getuid()) + "-";
    for (const auto byte : platform::codec::Md5(lockName)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        file += hex;
    }
    return fs::path("/tmp") / (file + ".lock");
}

bool ForEachFormerLockTrap(
    std::string_view lockName, const fs::path& scratch, const std::function<void(const char* place)>& run)
{
    const fs::path shared = SharedFolderIn(scratch);
    const struct {
        const char* name;
        std::optional<fs::path> runtime; // XDG_RUNTIME_DIR; none: unset
        std::optional<std::pair<PlantedByNobody::Kind, fs::path>> planted;
    } places[] = {
        { "a held lock in /tmp", std::nullopt,
            std::pair(PlantedByNobody::Kind::HeldLockFile, SharedTmpLockFile(lockName)) },
        { "a runtime folder that is not there", scratch / "gone", std::nullopt },
        { "the runtime folder of another account", shared / "nobody's run",
            std::pair(PlantedByNobody::Kind::Folder, shared / "nobody's run") },
    };
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    for (const auto& place : places) {
        // Declared inside the loop, so each planted thing is removed at the end of its own round,
        // before the next place is made.
        std::optional<PlantedByNobody> planted;
        if (place.planted) {
            planted.emplace(place.planted->first, place.planted->second);
            if (!planted->planted())
                return false;
        }
        if (place.runtime)
            runtime.Set(place.runtime->string());
        else
            runtime.Unset();
        run(place.name);
    }
    return true;
}

fs::path SharedFolderIn(const fs::path& parent)
{
    // Adding execute for group and others lets uid 65534 pass through parent to reach shared; only
    // parent itself is changed here.
    fs::permissions(parent, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const fs::path shared = parent / "shared";
    fs::create_directories(shared);
    // Mode 1777 lets every account add entries, while the sticky bit keeps each account from
    // removing another's.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    return shared;
}

} // namespace testsupport
