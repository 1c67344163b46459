// Whole-file writes and renames that replace nothing, on file systems without
// some of the calls local ones offer (refused by a seccomp filter around the
// probe), and the temporary files a killed writer leaves.
#include "tests/platform/probe_call.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/folder_names.h"
#include "tests/support/files/permission_watch.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/process/child_process.h"

#include <gtest/gtest.h>

#include <sys/fanotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ProbeCommand;
using testsupport::ProbeLine;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Each entry is a comma-separated list of calls the probe is refused. The same operations must
// give the same results, whichever fallback the code is left with.
TEST(FileReplaceFallback, NothingIsReplacedAndNoTemporaryStaysWhateverCallsTheFileSystemRefuses)
{
    // Where there are no unnamed files, there are no hard links either.
    const char* refusals[] = { "", "rename-flags", "tmpfile", "tmpfile,rename-flags", "tmpfile,rename-flags,link" };
    for (const std::string refused : refusals) {
        SCOPED_TRACE("refused: " + refused);
        // A fresh scratch folder per refusal set keeps one run's files out of the next.
        testsupport::ScratchFolder scratch;
        const fs::path folder = scratch.path();
        scratch.Write("saved.org", "the game's own file");
        scratch.Write("moving.ini", "moved");
        scratch.Write("source.dll", "library");
        scratch.Write("taken.dll", "someone else's");
        scratch.Write("game.ini", "old");

        // Renaming onto a taken name is refused and leaves that file alone; renaming to a free
        // name works.
        EXPECT_EQ(
            ProbeLine(refused, { "rename", scratch.File("moving.ini"), scratch.File("saved.org") }), "File exists");
        EXPECT_EQ(ProbeLine(refused, { "rename", scratch.File("moving.ini"), scratch.File("free.org") }), "ok");
        EXPECT_EQ(ProbeLine(refused, { "copy", scratch.File("source.dll"), scratch.File("taken.dll"), "keep" }),
            "File exists");
        EXPECT_EQ(ProbeLine(refused, { "copy", scratch.File("source.dll"), scratch.File("new.dll"), "keep" }), "ok");
        EXPECT_EQ(ProbeLine(refused, { "replace", scratch.File("game.ini"), "new" }), "ok");

        EXPECT_EQ(scratch.Read("saved.org"), "the game's own file");
        EXPECT_EQ(scratch.Read("free.org"), "moved");
        EXPECT_EQ(scratch.Read("taken.dll"), "someone else's");
        EXPECT_EQ(scratch.Read("new.dll"), "library");
        EXPECT_EQ(scratch.Read("game.ini"), "new");
        // The sorted listing must match exactly. That shows moving.ini is gone and no temporary
        // from any fallback path was left.
        EXPECT_EQ(testsupport::FolderNames(folder),
            (std::vector<std::string> { "free.org", "game.ini", "new.dll", "saved.org", "source.dll", "taken.dll" }));
    }
}

// Holds a reader of one file in its next read but `allowed`, until the hold
// goes.
class ReadHold {
public:
    // The watch calls Answer for each access to the file. The future is taken before the watch
    // starts, so Answer can fulfil the promise at any time.
    ReadHold(const fs::path& file, int allowed)
        : allowed_(allowed)
        , held_(heldPromise_.get_future())
        , watch_(file, FAN_ACCESS_PERM, [this](int) { return Answer(); })
    {
    }
    bool ready() const { return watch_.ready(); }
    // True once a reader waits in the held read.
    bool WaitUntilHeld() { return held_.wait_for(120s) == std::future_status::ready; }

private:
    // With allowed 2, calls one and two return true as allowed_ drops to 0. Call three finds 0,
    // sets holding_, fulfils the promise and returns false, which holds that read. Later calls
    // return true through holding_.
    bool Answer()
    {
        if (allowed_-- > 0 || holding_)
            return true;
        holding_ = true;
        heldPromise_.set_value();
        return false;
    }

    int allowed_;
    bool holding_ = false;
    std::promise<void> heldPromise_;
    std::future<void> held_;
    testsupport::PermissionWatch watch_; // last: goes first, before what it answers with
};

TEST(FileReplaceFallback, ACopyKilledMidwayLeavesNothingTheNextCopyKeeps)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hold the copy in a read";
    struct Case {
        const char* refused;
        bool leavesTemporary; // a named temporary, until the next copy
    };
    // With nothing refused, the killed copy leaves no named file. With tmpfile refused, it leaves
    // a named temporary that stays until the next copy.
    const Case cases[] = { { "", false }, { "tmpfile", true } };
    for (const Case& run : cases) {
        SCOPED_TRACE(std::string("refused: ") + run.refused);
        testsupport::ScratchFolder scratch;
        // A 1 MiB source needs many reads, so two allowed reads let the copy start writing before
        // it is held.
        const std::string content(1 << 20, 'd');
        const fs::path source = scratch.Write("backup/devdata.dat", content);
        const fs::path game = scratch.path() / "game";
        fs::create_directories(game);
        const fs::path target = game / "devdata.dat";
        WriteWholeFile(target, "the player's own");
        int killed = 0;
        {
            ReadHold hold(source, 2);
            ASSERT_TRUE(hold.ready()) << "no fanotify here";
            testsupport::ChildProcess copy(
                ProbeCommand(run.refused, { "copy", source.string(), target.string(), "replace" }));
            ASSERT_TRUE(hold.WaitUntilHeld());
            // The killed pid names a temporary of another file below. The next copy must leave it
            // alone even though its writer is dead.
            killed = copy.pid();
            copy.Kill();
            EXPECT_TRUE(copy.WaitForExit(120s));
        }
        EXPECT_EQ(ReadWholeFile(target), "the player's own");
        const std::vector<std::string> left = testsupport::FolderNames(game);
        if (run.leavesTemporary)
            EXPECT_EQ(left.size(), 2u) << "the killed copy's named temporary";
        else
            EXPECT_EQ(left, std::vector<std::string> { "devdata.dat" });

        // Temporaries of a live writer (this test) and of another file stay.
        const std::string live = ".devdata.dat." + std::to_string(::getpid()) + ".7.tmp";
        // Temporaries are named dot, file name, pid, a number, ".tmp"; one names a live pid, the
        // other a different file.
        const std::string otherFile = ".locale.ini." + std::to_string(killed) + ".1.tmp";
        WriteWholeFile(game / live, "being written");
        WriteWholeFile(game / otherFile, "another file's");
        // This copy succeeds and clears only the killed copy's leftover for devdata.dat.
        EXPECT_EQ(ProbeLine(run.refused, { "copy", source.string(), target.string(), "replace" }), "ok");
        EXPECT_EQ(ReadWholeFile(target), content);
        // In sorted order, dot names come before "devdata.dat".
        EXPECT_EQ(testsupport::FolderNames(game), (std::vector<std::string> { live, otherFile, "devdata.dat" }));
    }
}

} // namespace
