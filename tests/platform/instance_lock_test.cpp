/*
 * Tests InstanceLock, whose TryTake returns an Attempt variant holding a lock, a
 * HeldByRunningInstance or a LockFailure. The fixture points XDG_RUNTIME_DIR and XDG_STATE_HOME at
 * folders inside a scratch folder, and the tests switch these per case. A lock lasts as long as
 * the InstanceLock object does, so tests keep attempts in an optional and reset it to release the
 * name. Table tests check which folder gets the lock file and its mode, and what a LockFailure
 * names and says.
 */
#include "platform/instance_lock.h"
#include "platform/process_start.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/nobody/planted.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::HeldByRunningInstance;
using platform::InstanceLock;
using platform::LockFailure;
using testsupport::PlantedByNobody;

// The process id keeps names apart between processes: "Pingrove" in process 4321 becomes "Pingrove
// 4321".
std::string UniqueName(const char* base)
{
    return std::string(base) + " " + std::to_string(::getpid());
}

// True only when the attempt holds a lock; a LockFailure counts as neither taken nor held.
bool Taken(const InstanceLock::Attempt& attempt)
{
    return std::holds_alternative<InstanceLock>(attempt);
}

bool Held(const InstanceLock::Attempt& attempt)
{
    return std::holds_alternative<HeldByRunningInstance>(attempt);
}

// The lock files in a folder (none when it does not exist).
std::vector<fs::path> LockFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    // Errors go into this code instead of throwing, so a folder that is not there yields an empty
    // list.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().extension() == ".lock")
            files.push_back(entry.path());
    return files;
}

// Every test has its runtime and state folders in a scratch folder of its
// own, so none reaches the user's real ones.
class InstanceLockTest : public ::testing::Test {
protected:
    // The runtime folder is made 0700 and owned by this user, the only shape the lock accepts as
    // the runtime folder.
    InstanceLockTest()
    {
        fs::create_directories(run_);
        // Replace sets exactly owner read, write and search, whatever the umask left.
        fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    }

    // Members initialise in declaration order, so scratch_ must come before the paths built from
    // it, and those before the environment values made from them.
    testsupport::ScratchFolder scratch_;
    const fs::path run_ = scratch_.path() / "run";
    const fs::path state_ = scratch_.path() / "state";
    testsupport::ScopedEnv runtimeEnv_ { "XDG_RUNTIME_DIR", run_.string() };
    testsupport::ScopedEnv stateEnv_ { "XDG_STATE_HOME", state_.string() };
};

TEST_F(InstanceLockTest, OneHolderPerNameUntilItEnds)
{
    const auto name = UniqueName("Fifa 07 Harbinet");
    // The optional lets reset() end this holder while the test carries on.
    std::optional<InstanceLock::Attempt> first = InstanceLock::TryTake(name);
    ASSERT_TRUE(Taken(*first));
    // A second TryTake is refused even from the same process, so the lock is exclusive per name
    // and not only per process.
    EXPECT_TRUE(Held(InstanceLock::TryTake(name))) << "a second holder of the same name";
    EXPECT_TRUE(Taken(InstanceLock::TryTake(name + " other"))) << "another name is free";
    // Destroying the InstanceLock releases the name.
    first.reset();
    EXPECT_TRUE(Taken(InstanceLock::TryTake(name))) << "free again after the first ended";
}

TEST_F(InstanceLockTest, AnotherProcessSeesTheLockAndAStartedProgramDoesNotKeepIt)
{
    const auto name = UniqueName("Pingrove");
    std::optional<InstanceLock::Attempt> lock = InstanceLock::TryTake(name);
    ASSERT_TRUE(Taken(*lock));

    // The child ends with _exit, so no destructors or test framework exit handling run there; exit
    // status 0 means it saw the lock held.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Held(InstanceLock::TryTake(name)) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another process did not see the held lock as a running instance";

    // A program started while the lock is held runs on after the holder
    // lets go; the lock must not live on in it.
    const int running = platform::StartProcess(platform::StartMode::NoWait, "/bin/sleep", "sleep", { "5" });
    ASSERT_GT(running, 0);
    lock.reset();
    // If the sleeping program had kept what holds the lock, this take would come back as held.
    EXPECT_TRUE(Taken(InstanceLock::TryTake(name)));
    ::kill(running, SIGKILL);
}

TEST_F(InstanceLockTest, ExecutableNamesIgnoreCaseButNotTheFolder)
{
    // The whole path is compared without case, folders included, yet two different folders still
    // give different names.
    EXPECT_EQ(InstanceLock::NameForExecutable("/Games/Pingrove/Pingrove"),
        InstanceLock::NameForExecutable("/games/PINGROVE/pingrove"));
    EXPECT_NE(
        InstanceLock::NameForExecutable("/games/a/Pingrove"), InstanceLock::NameForExecutable("/games/b/Pingrove"));
}

// The runtime folder holds the lock only while it is the user's own, theirs
// alone to write; in every other case the suite's own folder in the state
// folder does, made 0700, and a second taker still meets the first there.
TEST_F(InstanceLockTest, TheLockLivesInTheRuntimeFolderOnlyWhenItIsTheUsersAlone)
{
    // A folder others may write, used as an unsafe runtime folder and as the parent of another
    // account's folder.
    const fs::path shared = testsupport::SharedFolderIn(scratch_.path());
    // A regular file, so any folder asked for below it cannot be made.
    scratch_.Write("a file", "");
    const fs::path own = state_ / "harbinet07";
    struct Case {
        const char* name;
        std::optional<fs::path> runtime; // XDG_RUNTIME_DIR; none: unset
        fs::path expected; // the folder that holds the lock
        std::function<void()> prepare = {};
    };
    // Declared outside the table, so a case's prepare can plant into it and the loop can drop it
    // after that case.
    std::optional<PlantedByNobody> othersFolder;
    const Case cases[] = {
        { "the user's own runtime folder", run_, run_ },
        { "no runtime folder", std::nullopt, own },
        { "a relative runtime folder", fs::path("run"), own },
        // Made as the toolkit makes it, so every instance finds it alike.
        { "a runtime folder that is not there", scratch_.path() / "gone", scratch_.path() / "gone" },
        { "a runtime folder that cannot be made", scratch_.path() / "a file" / "run", own },
        { "the runtime folder of another account", shared / "nobody's run", own,
            [&] { othersFolder.emplace(PlantedByNobody::Kind::Folder, shared / "nobody's run"); } },
        { "a runtime folder everyone may write", shared, own },
        { "the own folder opened to others", std::nullopt, own,
            [&] {
                fs::create_directories(own);
                fs::permissions(own, fs::perms::all, fs::perm_options::replace);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no own folder and no lock files in run_, because a released lock
        // may leave its file behind.
        fs::remove_all(own);
        for (const fs::path& file : LockFiles(run_))
            fs::remove(file);
        if (c.prepare)
            c.prepare();
        if (c.runtime)
            runtimeEnv_.Set(c.runtime->string());
        else
            runtimeEnv_.Unset();

        const auto name = UniqueName(c.name);
        std::optional<InstanceLock::Attempt> lock = InstanceLock::TryTake(name);
        // The end-of-loop reset is skipped by continue, so the planted folder is dropped here.
        if (!Taken(*lock)) {
            ADD_FAILURE() << (Held(*lock) ? "taken for a running instance" : "not made");
            othersFolder.reset();
            continue;
        }
        // Exactly one lock file in the expected folder and none in the others.
        EXPECT_EQ(LockFiles(c.expected).size(), 1u);
        for (const fs::path& other : { run_, own, shared, shared / "nobody's run" }) {
            if (other != c.expected) {
                EXPECT_TRUE(LockFiles(other).empty()) << other;
            }
        }
        struct stat folder { };
        EXPECT_EQ(::lstat(c.expected.c_str(), &folder), 0);
        // Masking with 07777 keeps the permission and special bits; they must be exactly 0700,
        // even for the own folder that prepare opened to 0777, so TryTake tightens it.
        EXPECT_EQ(folder.st_mode & 07777, 0700u);
        // A second taker finds the first in whichever folder was chosen.
        EXPECT_TRUE(Held(InstanceLock::TryTake(name)));
        lock.reset();
        othersFolder.reset();
    }
}

// Where the lock cannot be made, that is what the program learns, with the
// folder and the reason for its box: never that another instance runs.
TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsAFailureNamingTheFolder)
{
    const fs::path shared = testsupport::SharedFolderIn(scratch_.path());
    scratch_.Write("a file", "");
    const auto name = UniqueName("Fifa 07 Harbinet");
    // The lock file's name, used to plant a folder where that file would go.
    const fs::path lockFileName = testsupport::SharedTmpLockFile(name).filename();
    struct Case {
        const char* name;
        std::optional<fs::path> runtime;
        fs::path stateHome;
        fs::path folder; // named by the failure
        std::string reason;
        // The planted object is put into the loop's own optional, so it is removed at the end of
        // each case.
        std::function<void(std::optional<PlantedByNobody>&)> plant = {};
    };
    const Case cases[] = {
        { "the own folder made first by another account", std::nullopt, shared, shared / "harbinet07",
            "it belongs to another user",
            [&](auto& planted) { planted.emplace(PlantedByNobody::Kind::Folder, shared / "harbinet07"); } },
        { "a link of another account's in its place", std::nullopt, shared, shared / "harbinet07",
            "it is a link, not a folder",
            [&](auto& planted) {
                // A link owned by another account that points back at the scratch folder.
                planted.emplace(PlantedByNobody::Kind::Link, shared / "harbinet07", scratch_.path());
            } },
        { "a file of another account's in its place", std::nullopt, shared, shared / "harbinet07", "Not a directory",
            [&](auto& planted) { planted.emplace(PlantedByNobody::Kind::HeldLockFile, shared / "harbinet07"); } },
        { "a state folder below a file", std::nullopt, scratch_.path() / "a file" / "state",
            scratch_.path() / "a file" / "state" / "harbinet07", "Not a directory" },
        { "a folder where the lock file belongs", run_, state_, run_, "Is a directory",
            [&](auto&) { fs::create_directories(run_ / lockFileName); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PlantedByNobody> planted;
        if (c.plant)
            c.plant(planted);
        // A plant that did not take would make the case meaningless, so the whole test stops.
        ASSERT_TRUE(!planted || planted->planted());
        if (c.runtime)
            runtimeEnv_.Set(c.runtime->string());
        else
            runtimeEnv_.Unset();
        stateEnv_.Set(c.stateHome.string());

        const InstanceLock::Attempt attempt = InstanceLock::TryTake(name);
        // get_if yields null unless the attempt is a LockFailure.
        const auto* failure = std::get_if<LockFailure>(&attempt);
        if (failure == nullptr) {
            ADD_FAILURE() << (Held(attempt) ? "taken for a running instance" : "taken");
            continue;
        }
        EXPECT_EQ(failure->folder, c.folder);
        EXPECT_EQ(failure->reason, c.reason);
        const std::string message = failure->Message("Harbinet07");
        EXPECT_NE(message.find("Harbinet07 cannot start"), std::string::npos) << message;
        // For the folder /x/harbinet07 and "Not a directory", the message must contain
        // "/x/harbinet07" in quotes followed by " (Not a directory)".
        EXPECT_NE(message.find("\"" + c.folder.string() + "\" (" + c.reason + ")"), std::string::npos) << message;
        // Only the top of the scratch folder is listed here; the planted folder is checked
        // separately below.
        EXPECT_TRUE(LockFiles(scratch_.path()).empty());
        if (planted) {
            EXPECT_TRUE(LockFiles(planted->path()).empty()) << "a lock made in another account's folder";
        }
    }
}

} // namespace
