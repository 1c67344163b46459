// Whole-file writes against the faults users meet: a full disk (a small tmpfs
// of the test's own), a read-only file, another user's file, a missing
// folder. Every file involved is compared byte for byte before and after.
#include "platform/file_replace.h"
#include "tests/platform/child_program.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/permission_watch.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/nobody/as_nobody.h"

#include <gtest/gtest.h>

#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// The old bytes fill all but a few bytes of a page, so new bytes a little
// longer need one page more: a write in place on the full disk would cut the
// file after its first page.
const std::string kOld = std::string(4090, 'o');
// 4090 bytes fit in one 4096-byte page; 4100 need a second one.
const std::string kNew = std::string(4100, 'n');

enum class Way { Replace, Copy };
enum class Fault { FullDisk, ReadOnly, OtherUsersFile, MissingFolder };

struct FailureCase {
    const char* name;
    Way way;
    Fault fault;
    const char* error;
};

// Sorted entry names, leaving out ".filler" so before-and-after comparisons ignore it.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != ".filler")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplace, AFailedWriteLeavesTheTargetByteForByteAndSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk and the other user";
    // Each error text is the message of the std::error_code the write returns.
    const std::vector<FailureCase> cases = {
        { "replace on a full disk", Way::Replace, Fault::FullDisk, "No space left on device" },
        { "copy on a full disk", Way::Copy, Fault::FullDisk, "No space left on device" },
        { "replace a read-only file", Way::Replace, Fault::ReadOnly, "Permission denied" },
        { "copy over a read-only file", Way::Copy, Fault::ReadOnly, "Permission denied" },
        { "replace another user's file", Way::Replace, Fault::OtherUsersFile, "Permission denied" },
        { "copy over another user's file", Way::Copy, Fault::OtherUsersFile, "Permission denied" },
        { "replace in a missing folder", Way::Replace, Fault::MissingFolder, "No such file or directory" },
        { "copy into a missing folder", Way::Copy, Fault::MissingFolder, "No such file or directory" },
    };
    for (const FailureCase& run : cases) {
        SCOPED_TRACE(run.name);
        testsupport::ScratchFolder scratch;
        std::optional<testsupport::SmallDisk> disk;
        fs::path folder = scratch.path();
        if (run.fault == Fault::FullDisk) {
            // A 64 KiB disk, filled only after the old target is written, so kOld fits but the one
            // more page kNew needs does not.
            disk.emplace(64 * 1024);
            ASSERT_TRUE(disk->ready());
            folder = disk->Path();
        }
        const fs::path source = scratch.Write("source.dat", kNew);
        const fs::path target
            = run.fault == Fault::MissingFolder ? folder / "gone" / "target.dat" : folder / "target.dat";
        if (run.fault != Fault::MissingFolder)
            WriteWholeFile(target, kOld);
        if (run.fault == Fault::ReadOnly)
            fs::permissions(target, fs::perms(0444));
        if (disk)
            disk->Fill();
        // Names are taken after setup, so any temporary left by the write shows up as a
        // difference.
        const std::vector<std::string> namesBefore = NamesIn(folder);

        std::string error;
        // Here the probe runs as uid 65534 in a child process. It exits 0 after printing the error
        // on its first output line.
        if (run.fault == Fault::OtherUsersFile) {
            // Root's file in a folder that uid 65534 may write: the rename
            // would be allowed, the write is not.
            fs::permissions(folder, fs::perms(0777));
            // Others need search right on the parent folder to reach the scratch folder at all.
            fs::permissions(folder.parent_path(), fs::perms::others_exec, fs::perm_options::add);
            fs::permissions(source, fs::perms(0644));
            std::vector<std::string> command = testsupport::AsNobodyCommand(PLATFORM_PROBE_PATH);
            if (run.way == Way::Replace)
                command.insert(command.end(), { "replace", target.string(), kNew });
            else
                command.insert(command.end(), { "copy", source.string(), target.string(), "replace" });
            const auto child = testsupport::RunChild(command);
            ASSERT_EQ(child.exitCode, 0);
            error = child.output.substr(0, child.output.find('\n'));
        } else {
            const std::error_code code = run.way == Way::Replace
                ? platform::ReplaceFileContent(target, kNew)
                : platform::CopyFileWhole(source, target, platform::ExistingTarget::Replace);
            error = code.message();
        }
        EXPECT_EQ(error, run.error);
        if (run.fault != Fault::MissingFolder) {
            EXPECT_EQ(ReadWholeFile(target), kOld) << "the old bytes stay";
        }
        EXPECT_EQ(NamesIn(folder), namesBefore) << "no temporary file is left";
        EXPECT_EQ(ReadWholeFile(source), kNew);
    }
}

TEST(FileReplace, ReplacedFileKeepsItsOwnerItsModeAndTheLinkToIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    testsupport::ScratchFolder scratch;
    const fs::path target = scratch.Write("game.ini", kOld);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink("game.ini", scratch.path() / "link.ini");

    // The write goes through the link: the link must stay a link, and the file keeps uid and gid
    // 65534 and mode 0640 although root wrote it.
    ASSERT_FALSE(platform::ReplaceFileContent(scratch.path() / "link.ini", kNew));
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.ini"));
    EXPECT_EQ(ReadWholeFile(target), kNew);
    struct stat status { };
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(scratch.path()), (std::vector<std::string> { "game.ini", "link.ini" }));
}

// Every file opened in a folder, with the mode it has at that moment: the
// opener waits until the watch has looked, so a file created with a wider mode
// than it keeps is seen with it.
class OpenWatch {
public:
    // Watches opens of every file in the folder; Look records each one and returns true to let it
    // go ahead.
    explicit OpenWatch(const fs::path& folder)
        : watch_(folder, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, [this](int fd) { return Look(fd); })
    {
    }
    bool ready() const { return watch_.ready(); }
    // The names opened, with their permission bits then.
    std::vector<std::pair<std::string, mode_t>> Opened()
    {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    // fstat gives the mode at the moment of opening. The name comes from the event descriptor's
    // /proc link, and a failed read leaves it empty.
    bool Look(int fd)
    {
        struct stat status { };
        ::fstat(fd, &status);
        std::error_code error;
        const fs::path name = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        std::lock_guard lock(mutex_);
        opened_.emplace_back(name.filename().string(), status.st_mode & 07777);
        return true;
    }

    // Guards opened_, which Look fills while Opened copies it.
    std::mutex mutex_;
    std::vector<std::pair<std::string, mode_t>> opened_;
    testsupport::PermissionWatch watch_; // last: goes first, before what it answers with
};

// A file is never readable by others while it is written, whatever mode it
// ends with; a copy takes the source's permission bits and no set-id or
// sticky bit.
TEST(FileReplace, TheTemporaryFileIsTheOwnersAloneAndACopyTakesOnlyPermissionBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to watch the opens";
    // A fixed umask of 022 makes the expected modes independent of the caller's umask; the old one
    // is restored at the end.
    const mode_t mask = ::umask(022);
    struct Case {
        const char* name;
        Way way;
        std::optional<mode_t> target; // the existing target's mode
        mode_t source;
        mode_t result;
    };
    // Replacing keeps an existing mode. A new file gets 0666 & ~022 = 0644. A copy takes the
    // source's low nine bits, for example 04755 becomes 0755. Copying over a file keeps the
    // target's 0600.
    const Case cases[] = {
        { "replace a 0600 file", Way::Replace, 0600, 0, 0600 },
        { "replace a 0640 file", Way::Replace, 0640, 0, 0640 },
        { "replace into a new file", Way::Replace, std::nullopt, 0, 0644 },
        { "copy over a 0600 file", Way::Copy, 0600, 0644, 0600 },
        { "copy a set-user-id program", Way::Copy, std::nullopt, 04755, 0755 },
        { "copy a set-group-id program", Way::Copy, std::nullopt, 02750, 0750 },
        { "copy a sticky file", Way::Copy, std::nullopt, 01644, 0644 },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        testsupport::ScratchFolder scratch;
        const fs::path target = scratch.path() / "target.dat";
        if (run.target) {
            WriteWholeFile(target, kOld);
            ASSERT_EQ(::chmod(target.c_str(), *run.target), 0);
        }
        const fs::path source = scratch.path() / "source.dat";
        if (run.way == Way::Copy) {
            WriteWholeFile(source, kNew);
            ASSERT_EQ(::chmod(source.c_str(), run.source), 0);
        }
        std::vector<std::pair<std::string, mode_t>> opened;
        {
            OpenWatch watch(scratch.path());
            ASSERT_TRUE(watch.ready()) << "no fanotify here";
            const std::error_code error = run.way == Way::Replace
                ? platform::ReplaceFileContent(target, kNew)
                : platform::CopyFileWhole(source, target, platform::ExistingTarget::Replace);
            ASSERT_FALSE(error) << error.message();
            // Opens are read while the watch still lives; it goes at the block's end.
            opened = watch.Opened();
        }
        bool temporarySeen = false;
        // A hidden name beside the target, or an unnamed file, which the
        // kernel shows as "#<inode> (deleted)".
        for (const auto& [name, mode] : opened) {
            if (name.starts_with(".target.dat.") || name.starts_with("#")) {
                temporarySeen = true;
                // Every temporary must be opened at 0600, even when the final file ends up 0644 or
                // 0755.
                EXPECT_EQ(mode, 0600u) << name;
            }
        }
        EXPECT_TRUE(temporarySeen);
        struct stat status { };
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, run.result);
        EXPECT_EQ(ReadWholeFile(target), kNew);
    }
    ::umask(mask);
}

TEST(FileReplace, NewFilesTakeTheUsualModeOrTheSources)
{
    testsupport::ScratchFolder scratch;
    // Setting the umask is the only way to read it, so it is set to 0 and then put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_FALSE(platform::ReplaceFileContent(scratch.path() / "new.ini", "x=1\r\n"));
    // For example, with umask 022 this expects 0666 & ~022 = 0644.
    EXPECT_EQ(fs::status(scratch.path() / "new.ini").permissions(), fs::perms(0666 & ~mask));

    const fs::path source = scratch.Write("tool.dll", "library");
    fs::permissions(source, fs::perms(0750));
    ASSERT_FALSE(platform::CopyFileWhole(source, scratch.path() / "copy.dll", platform::ExistingTarget::Replace));
    // A new copy takes the source's 0750 rather than a mode derived from the umask.
    EXPECT_EQ(fs::status(scratch.path() / "copy.dll").permissions(), fs::perms(0750));
    EXPECT_EQ(scratch.Read("copy.dll"), "library");
}

TEST(FileReplace, AKeepingCopyNeverTouchesATargetAndLeavesNoCutOne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    testsupport::ScratchFolder scratch;
    const fs::path source = scratch.Write("vennick.dll", kNew);
    testsupport::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.ready());
    const fs::path target = disk.Path("libmysql.dll");

    disk.Write("libmysql.dll", "someone else's library");
    // Keep refuses an existing target with file_exists and does not write into it.
    EXPECT_EQ(platform::CopyFileWhole(source, target, platform::ExistingTarget::Keep),
        std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(disk.Read("libmysql.dll"), "someone else's library");

    fs::remove(target);
    disk.Fill();
    EXPECT_EQ(
        platform::CopyFileWhole(source, target, platform::ExistingTarget::Keep).message(), "No space left on device");
    // The failed keeping copy must leave no cut file behind, or the next keeping copy would
    // wrongly answer "File exists".
    EXPECT_EQ(disk.Names(), std::vector<std::string> {}) << "no cut library that would block the next copy";

    disk.Free();
    // With space freed, the same keeping copy now finds the name free and writes the whole file.
    EXPECT_FALSE(platform::CopyFileWhole(source, target, platform::ExistingTarget::Keep));
    EXPECT_EQ(disk.Read("libmysql.dll"), kNew);
}

} // namespace
