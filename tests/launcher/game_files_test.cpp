/*
 * Tests the launcher's game-file actions: the language and intro edits of locale.ini, the
 * frame-rate patch's install and uninstall, and the backup's create and restore. Most tests call
 * an action directly on scratch folders and compare the result's flag, its message and the bytes
 * of each file afterwards. Tests that need another user, file calls the file system refuses, a
 * file-size limit, or a watched FIFO run the probe program in a child process and compare the two
 * lines it prints. Folders builds the launcher's and the game's folders that many tests share, and
 * RunProbe with Refusing builds the child's command line. The full-disk tests fill a small disk
 * before the action, then compare every file and the disk's list of names.
 */
#include "launcher/frame_rate.h"
#include "launcher/game_backup.h"
#include "launcher/game_language.h"
#include "launcher/tool_starts.h"
#include "tests/platform/child_program.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/folder_names.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/nobody/as_nobody.h"
#include "tests/support/process/child_process.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// A game's "locale.ini" as the game ships it: keys before the first section,
// comments, blank lines, several sections, CR LF.
const std::string kShippedLocale = "; FIFA 07 locale\r\n"
                                   "AVAILABLE_LANGS= eng fre ger ita spa\r\n"
                                   "VIDEO=1\r\n"
                                   "\r\n"
                                   "[OPTIONS]\r\n"
                                   "DEFAULT_TEXT_LANGUAGE= eng\r\n"
                                   "; the spoken commentary\r\n"
                                   "DEFAULT_AUDIO_LANGUAGE= eng\r\n"
                                   "INSTALL_LANGUAGE= eng\r\n"
                                   "\r\n"
                                   "[GUI]\r\n"
                                   "SKIP_TITLE=0\r\n"
                                   "\r\n"
                                   "[PATHS]\r\n"
                                   "DATA=data\r\n";

// Builds the file a language change should leave: AVAILABLE_LANGS, DEFAULT_TEXT_LANGUAGE and
// INSTALL_LANGUAGE take the value, and every other line stays as in kShippedLocale,
// DEFAULT_AUDIO_LANGUAGE included. For example, WithLanguage(" ger") gives "AVAILABLE_LANGS=
// ger\r\n" and "INSTALL_LANGUAGE= ger\r\n". The value keeps its leading blank, as the launcher's
// items do.
std::string WithLanguage(const std::string& value)
{
    // The text between the inserted values must stay byte for byte equal to kShippedLocale, or
    // every expectation built from this function drifts from the shipped file.
    return "; FIFA 07 locale\r\n"
           "AVAILABLE_LANGS="
        + value
        + "\r\n"
          "VIDEO=1\r\n"
          "\r\n"
          "[OPTIONS]\r\n"
          "DEFAULT_TEXT_LANGUAGE="
        + value
        + "\r\n"
          "; the spoken commentary\r\n"
          "DEFAULT_AUDIO_LANGUAGE= eng\r\n"
          "INSTALL_LANGUAGE="
        + value
        + "\r\n"
          "\r\n"
          "[GUI]\r\n"
          "SKIP_TITLE=0\r\n"
          "\r\n"
          "[PATHS]\r\n"
          "DATA=data\r\n";
}

// Builds the file an intro change should leave: the shipped file with VIDEO and SKIP_TITLE set.
// For example, WithIntro("0", "1") gives "VIDEO=0\r\n" and "SKIP_TITLE=1\r\n", which is what
// superstart on should write.
std::string WithIntro(const std::string& video, const std::string& skipTitle)
{
    std::string text = kShippedLocale;
    // The 7 and the 12 below are the lengths of "VIDEO=1" and "SKIP_TITLE=0", so the whole old key
    // and value are replaced. Changing either literal in kShippedLocale means changing its count
    // here too, or find returns npos and replace throws.
    text.replace(text.find("VIDEO=1"), 7, "VIDEO=" + video);
    text.replace(text.find("SKIP_TITLE=0"), 12, "SKIP_TITLE=" + skipTitle);
    return text;
}

// Checks each entry of the launcher's language list: a four-character value, a blank, then the
// first three letters of its name. The comparison is case-sensitive, so those letters must match
// the name's case exactly.
TEST(GameLanguage, EveryItemIsABlankAndThreeLetters)
{
    for (const auto& item : launcher::kLanguageItems) {
        // ASSERT ends the test on a wrong length, so the indexing and substr below never run on a
        // value that is too short.
        ASSERT_EQ(item.value.size(), 4u) << item.name;
        EXPECT_EQ(item.value[0], ' ');
        EXPECT_EQ(item.value.substr(1), item.name.substr(0, 3)) << "the value abbreviates the name";
    }
}

// One parametrized locale edit: the name for the test instance and for printing, the action on a
// game folder, the file's expected bytes and the expected message (empty for the intro edits).
struct LocaleCase {
    const char* name;
    std::function<launcher::GameFileResult(const fs::path&)> action;
    std::string expected;
    std::string message;
};

// Google Test calls this to print a parameter in failure output, so a failure shows the case's
// name rather than the raw bytes of a struct holding a std::function.
void PrintTo(const LocaleCase& value, std::ostream* out)
{
    *out << value.name;
}

class LocaleEdits : public ::testing::TestWithParam<LocaleCase> { };

// Each action twice on a copy of the game's file: only its keys change, the
// second run leaves the same bytes.
TEST_P(LocaleEdits, ChangeOnlyTheirKeys)
{
    // Every instance starts from the shipped file in its own scratch folder, so the cases cannot
    // see each other's writes.
    const LocaleCase& edit = GetParam();
    ScratchFolder game;
    game.Write("locale.ini", kShippedLocale);
    // The second pass checks that an action is idempotent: run on its own output, it gives the
    // same message and the same bytes again.
    for (int run = 0; run < 2; ++run) {
        const launcher::GameFileResult result = edit.action(game.path());
        EXPECT_TRUE(result.succeeded);
        EXPECT_EQ(result.message, edit.message);
        EXPECT_EQ(game.Read("locale.ini"), edit.expected) << "run " << run;
    }
}

const std::string kRestart = "Language changed. Please restart Fifa. (Fifa might crash due to unsupported language.)";

// The last lambda names each instance after param.name, so names must be unique and made only of
// letters, digits and underscores. SuperstartOff on the shipped file expects WithIntro("1", "0"),
// which equals kShippedLocale, since the shipped file already has VIDEO=1 and SKIP_TITLE=0: that
// case checks that an edit with nothing to change leaves the file untouched.
INSTANTIATE_TEST_SUITE_P(Launcher, LocaleEdits,
    ::testing::Values(LocaleCase { "German", [](const fs::path& dir) { return launcher::WriteLanguage(dir, " ger"); },
                          WithLanguage(" ger"), kRestart },
        LocaleCase { "Thai", [](const fs::path& dir) { return launcher::WriteLanguage(dir, " tha"); },
            WithLanguage(" tha"), kRestart },
        LocaleCase { "SuperstartOn",
            [](const fs::path& dir) { return launcher::WriteSuperstart(dir, launcher::Superstart::On); },
            WithIntro("0", "1"), "" },
        LocaleCase { "SuperstartOff",
            [](const fs::path& dir) { return launcher::WriteSuperstart(dir, launcher::Superstart::Off); },
            WithIntro("1", "0"), "" }),
    [](const auto& testInfo) { return testInfo.param.name; });

// With no locale.ini, the two writes together produce a file holding only their own keys in their
// sections, with CR LF ends. No DEFAULT_AUDIO_LANGUAGE or [PATHS] appears, and the language lines
// survive the superstart write that follows them.
TEST(GameLanguage, CreatesAMissingFileWithWindowsLineEnds)
{
    ScratchFolder game;
    ASSERT_TRUE(launcher::WriteLanguage(game.path(), " ger").succeeded);
    ASSERT_TRUE(launcher::WriteSuperstart(game.path(), launcher::Superstart::On).succeeded);
    EXPECT_EQ(game.Read("locale.ini"),
        "AVAILABLE_LANGS= ger\r\n"
        "VIDEO=0\r\n"
        "[OPTIONS]\r\n"
        "DEFAULT_TEXT_LANGUAGE= ger\r\n"
        "INSTALL_LANGUAGE= ger\r\n"
        "[GUI]\r\n"
        "SKIP_TITLE=1\r\n");
}

// An empty game folder sends the write to locale.ini in the folder named by the windir variable.
// The current directory is moved to a second scratch folder so that a write through the relative
// name would land there and fail the last check.
TEST(GameLanguage, UnknownGameFolderWritesTheWindowsFolder)
{
    ScratchFolder windows;
    ScratchFolder current;
    ::setenv("windir", windows.path().c_str(), 1);
    fs::current_path(current.path());
    // The variable is removed right after the call, before any expectation, so other tests never
    // see it set.
    const launcher::GameFileResult result = launcher::WriteLanguage({}, " fre");
    ::unsetenv("windir");
    EXPECT_TRUE(result.succeeded);
    EXPECT_NE(windows.Read("locale.ini").find("DEFAULT_TEXT_LANGUAGE= fre\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(current.path() / "locale.ini"));
}

// The game folder is never created, so opening locale.ini fails with ENOENT. The message gives the
// full path of the file and the system's text for the error, ending in a full stop.
TEST(GameLanguage, MissingGameFolderIsReportedWithTheFile)
{
    ScratchFolder scratch;
    const fs::path game = scratch.path() / "no such game";
    const launcher::GameFileResult result = launcher::WriteLanguage(game, " ger");
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message,
        "Language not changed.\nThe file \"" + (game / "locale.ini").string()
            + "\" could not be written: No such file or directory.");
}

// The launcher's and the game's folders for the frame-rate and backup
// actions, with the game's own files and, as a user supplies them, the two
// frame-rate files beside the launcher.
struct Folders {
    // The launcher's folder: the frame-rate files sit under backup/ and the backups under
    // backups/, inside it.
    ScratchFolder app;
    ScratchFolder game;

    // Pass false to leave out the two frame-rate files beside the launcher, as the missing-file
    // tests need.
    Folders(bool shippedFiles = true)
    {
        game.Write("locale.ini", kShippedLocale);
        game.Write("data/cmn/cfg_pc_m.ini", "game's own settings");
        // The length is given because the data holds a NUL: without the 8, the string would stop
        // at "dev", and the tests could not show that copies keep bytes past a NUL.
        game.Write("data/input/devdata.dat", std::string("dev\0data", 8));
        if (shippedFiles) {
            app.Write("backup/cfg_pc_m.07", "frame-rate settings");
            app.Write("backup/cfg_pc_m.org", "unchanged settings");
        }
    }
    // Joins a folder and a relative name into the string form that appears in the actions'
    // messages.
    std::string Path(const ScratchFolder& folder, const std::string& relative) const
    {
        return (folder.path() / relative).string();
    }
};

const std::string kInstalled = "Frame Rate Patch installed. Please keep in mind your game MIGHT crash at halftime. "
                               "If this happens regularly, then please uninstall the patch.";

TEST(FrameRatePatch, FirstInstallSavesTheGameFileAndASecondKeepsIt)
{
    Folders folders;
    auto result = launcher::InstallFrameRatePatch(folders.app.path(), folders.game.path());
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.message, kInstalled);
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "frame-rate settings");
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.org"), "game's own settings");

    folders.game.Write("data/cmn/cfg_pc_m.ini", "changed by the game");
    result = launcher::InstallFrameRatePatch(folders.app.path(), folders.game.path());
    EXPECT_TRUE(result.succeeded) << "the refused rename is no failure";
    EXPECT_EQ(result.message, kInstalled);
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "frame-rate settings");
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.org"), "game's own settings");
}

// With no earlier install, uninstall copies the launcher's backup/cfg_pc_m.org over the game's
// ini. It creates no .org in the game's folder: the game's .org is not its source.
TEST(FrameRatePatch, UninstallWithoutInstallCopiesTheShippedFile)
{
    Folders folders;
    const auto result = launcher::UninstallFrameRatePatch(folders.app.path(), folders.game.path());
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.message, "Frame Rate Patch removed.");
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "unchanged settings");
    EXPECT_FALSE(fs::exists(folders.game.path() / "data/cmn/cfg_pc_m.org"));
}

// Each action checks its source file beside the launcher before touching the game, so a missing
// .07 or .org leaves the game's ini as it was and adds no .org.
TEST(FrameRatePatch, WithoutTheShippedFilesNothingChangesAndTheMessageSaysWhy)
{
    Folders folders(false);
    auto result = launcher::InstallFrameRatePatch(folders.app.path(), folders.game.path());
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message,
        "Frame Rate Patch not installed.\nThe file \"" + folders.Path(folders.app, "backup/cfg_pc_m.07")
            + "\" is missing.");
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "game's own settings") << "the game keeps its file";
    EXPECT_FALSE(fs::exists(folders.game.path() / "data/cmn/cfg_pc_m.org"));

    result = launcher::UninstallFrameRatePatch(folders.app.path(), folders.game.path());
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message,
        "Frame Rate Patch not removed.\nThe file \"" + folders.Path(folders.app, "backup/cfg_pc_m.org")
            + "\" is missing.");
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "game's own settings");
}

// A second create overwrites the backup with the game's current files. Backups go flat into the
// launcher's backup folder: data/input/devdata.dat is saved as plain devdata.dat beside
// locale.ini.
TEST(GameBackup, CreateTwiceKeepsTheLatestAndRestorePutsItBack)
{
    Folders folders;
    ASSERT_EQ(launcher::CreateBackup(folders.app.path(), folders.game.path()).message, "Backup created.");
    folders.game.Write("locale.ini", WithLanguage(" ger"));
    const auto second = launcher::CreateBackup(folders.app.path(), folders.game.path());
    EXPECT_TRUE(second.succeeded);
    EXPECT_EQ(second.message, "Backup created.");
    EXPECT_EQ(folders.app.Read("backups/fifa07/locale.ini"), WithLanguage(" ger"));
    // The NUL in the data shows that the copy is byte-exact.
    EXPECT_EQ(folders.app.Read("backups/fifa07/devdata.dat"), std::string("dev\0data", 8));

    // Both game files are changed so the restore is seen to write each of them back.
    folders.game.Write("locale.ini", "damaged");
    folders.game.Write("data/input/devdata.dat", "damaged");
    const auto restored = launcher::RestoreBackup(folders.app.path(), folders.game.path());
    EXPECT_TRUE(restored.succeeded);
    EXPECT_EQ(restored.message, "Backup restored.");
    EXPECT_EQ(folders.game.Read("locale.ini"), WithLanguage(" ger"));
    EXPECT_EQ(folders.game.Read("data/input/devdata.dat"), std::string("dev\0data", 8));
}

// Both missing sources are named, locale.ini first, each on a line of its own, and the game keeps
// its files.
TEST(GameBackup, RestoreWithoutABackupNamesBothFilesAndChangesNothing)
{
    Folders folders;
    const auto result = launcher::RestoreBackup(folders.app.path(), folders.game.path());
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message,
        "Backup not restored.\nThe file \"" + folders.Path(folders.app, "backups/fifa07/locale.ini")
            + "\" is missing.\nThe file \"" + folders.Path(folders.app, "backups/fifa07/devdata.dat")
            + "\" is missing.");
    EXPECT_EQ(folders.game.Read("locale.ini"), kShippedLocale);
}

// One of the two files missing on the side copied from: the other is copied
// all the same, the missing one's old copy stays, and the message says which
// file was copied and which was not.
TEST(GameBackup, HalfDoneActionsSayWhichFileWasCopied)
{
    // One case of a create or restore that is half done: which side the missing file is removed
    // from, its path relative to that side, the expected bytes of files on the game's side or in
    // the backup, and the message built from the two folders.
    struct Case {
        const char* name;
        bool restore;
        const char* missing; // relative to the launcher's folder for a restore, else the game's
        // Each file's bytes afterwards, relative to its own folder.
        std::vector<std::pair<std::string, std::string>> game;
        std::vector<std::pair<std::string, std::string>> backup;
        // The message, given the launcher's and the game's folder.
        std::function<std::string(const std::string& app, const std::string& game)> message;
    };
    const std::string devdata("dev\0data", 8);
    // The message always lists locale.ini before devdata.dat, whichever of them is missing, and
    // the result counts as failed even when one file was copied.
    const std::vector<Case> cases = {
        { "create without the game's data file", false, "data/input/devdata.dat", {},
            { { "locale.ini", kShippedLocale }, { "devdata.dat", "older backup" } },
            [](const std::string& app, const std::string& game) {
                return "Backup only partly created.\n\"" + game + "/locale.ini\" was copied to \"" + app
                    + "/backups/fifa07/locale.ini\".\nThe file \"" + game + "/data/input/devdata.dat\" is missing.";
            } },
        { "create without the game's locale.ini", false, "locale.ini", {},
            { { "locale.ini", "older backup" }, { "devdata.dat", devdata } },
            [](const std::string& app, const std::string& game) {
                return "Backup only partly created.\nThe file \"" + game + "/locale.ini\" is missing.\n\"" + game
                    + "/data/input/devdata.dat\" was copied to \"" + app + "/backups/fifa07/devdata.dat\".";
            } },
        { "restore without the backup's data file", true, "backups/fifa07/devdata.dat",
            { { "locale.ini", "older backup" }, { "data/input/devdata.dat", devdata } }, {},
            [](const std::string& app, const std::string& game) {
                return "Backup only partly restored.\n\"" + app + "/backups/fifa07/locale.ini\" was copied to \"" + game
                    + "/locale.ini\".\nThe file \"" + app + "/backups/fifa07/devdata.dat\" is missing.";
            } },
        { "restore without the backup's locale.ini", true, "backups/fifa07/locale.ini",
            { { "locale.ini", kShippedLocale }, { "data/input/devdata.dat", "older backup" } }, {},
            [](const std::string& app, const std::string& game) {
                return "Backup only partly restored.\nThe file \"" + app
                    + "/backups/fifa07/locale.ini\" is missing.\n\"" + app
                    + "/backups/fifa07/devdata.dat\" was copied to \"" + game + "/data/input/devdata.dat\".";
            } },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        // Fresh folders for each case, so one case's copies cannot satisfy the next case's
        // expectations.
        Folders folders;
        // An older backup, other than the game's files.
        folders.app.Write("backups/fifa07/locale.ini", "older backup");
        folders.app.Write("backups/fifa07/devdata.dat", "older backup");
        // The missing path is relative to the launcher's folder for a restore and to the game's
        // for a create, matching the side that is copied from.
        fs::remove((run.restore ? folders.app : folders.game).path() / run.missing);

        const auto result = run.restore ? launcher::RestoreBackup(folders.app.path(), folders.game.path())
                                        : launcher::CreateBackup(folders.app.path(), folders.game.path());
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, run.message(folders.app.path().string(), folders.game.path().string()));
        for (const auto& [file, bytes] : run.game)
            EXPECT_EQ(folders.game.Read(file), bytes) << file;
        for (const auto& [file, bytes] : run.backup)
            EXPECT_EQ(folders.app.Read("backups/fifa07/" + file), bytes) << file;
    }
}

// A game installed where the player may not write (as root the permissions
// would not stop anything, so the actions run as uid 65534).
TEST(GameFiles, ReadOnlyGameFolderIsReportedAndLeftAsItWas)
{
    // Permissions do not stop root, so the test needs root to start the probe as another user;
    // anyone else skips it.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run the action as another user";
    Folders folders;
    // A backup is made first, so the restore case fails on writing rather than on a missing
    // source.
    ASSERT_EQ(launcher::CreateBackup(folders.app.path(), folders.game.path()).message, "Backup created.");
    // Mode 755: the other user may read and enter both folders but may write in neither.
    for (const fs::path& folder : { folders.app.path(), folders.game.path() })
        fs::permissions(folder,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                | fs::perms::others_exec);
    // The other user must also pass through the parent folder to reach the scratch folders.
    fs::permissions(folders.app.path().parent_path(), fs::perms::others_exec, fs::perm_options::add);

    struct Case {
        const char* action;
        std::string expected;
    };
    const std::string game = folders.game.path().string();
    // Install fails at its first step, the rename of the game's ini to .org; a restore reports
    // both copies it could not make. Each expected text ends in the newline the probe prints after
    // its message.
    const std::vector<Case> cases = {
        { "install",
            "failed\nFrame Rate Patch not installed.\n\"" + game + "/data/cmn/cfg_pc_m.ini\" could not be renamed to \""
                + game + "/data/cmn/cfg_pc_m.org\": Permission denied.\n" },
        { "uninstall",
            "failed\nFrame Rate Patch not removed.\n\"" + folders.Path(folders.app, "backup/cfg_pc_m.org")
                + "\" could not be copied to \"" + game + "/data/cmn/cfg_pc_m.ini\": Permission denied.\n" },
        { "restore",
            "failed\nBackup not restored.\n\"" + folders.Path(folders.app, "backups/fifa07/locale.ini")
                + "\" could not be copied to \"" + game + "/locale.ini\": Permission denied.\n\""
                + folders.Path(folders.app, "backups/fifa07/devdata.dat") + "\" could not be copied to \"" + game
                + "/data/input/devdata.dat\": Permission denied.\n" },
        { "language",
            "failed\nLanguage not changed.\nThe file \"" + game
                + "/locale.ini\" could not be written: Permission denied.\n" },
    };
    for (const Case& run : cases) {
        // The probe's three arguments follow the wrapper: the action's name, then the launcher's
        // and the game's folder, in the order the probe reads them.
        std::vector<std::string> command = testsupport::AsNobodyCommand(GAME_FILES_PROBE_PATH);
        command.insert(command.end(), { run.action, folders.app.path().string(), game });
        const auto child = testsupport::RunChild(command);
        // The probe exits with 0 even when the action fails, so a failure is read from the first
        // line of its output, not from the exit code.
        ASSERT_EQ(child.exitCode, 0) << run.action;
        EXPECT_EQ(child.output, run.expected) << run.action;
    }
    // After every action, the game's files still hold their shipped bytes.
    EXPECT_EQ(folders.game.Read("locale.ini"), kShippedLocale);
    EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "game's own settings");
}

// --- In a process of its own ---------------------------------------------------

// What the probe did with one action: its exit code (128 + the signal that
// ended it) and what it printed.
struct ProbeRun {
    // Stays -1 when the probe did not exit before RunProbe stopped waiting.
    int exitCode = -1;
    std::string output;
};

// Runs the probe on the folders, after the programs of `prefix` (a filter,
// a limit) that then start it. A probe that hangs fails the test after a
// last-resort guard instead of holding it.
ProbeRun RunProbe(std::vector<std::string> prefix, const std::string& action, const fs::path& app, const fs::path& game)
{
    // The output goes to a file in a scratch folder of its own, which is read once the child has
    // ended.
    ScratchFolder scratch;
    const fs::path output = scratch.path() / "output";
    // Each program in the prefix starts the rest of the command, so the probe comes last with its
    // three arguments.
    prefix.insert(prefix.end(), { GAME_FILES_PROBE_PATH, action, app.string(), game.string() });
    testsupport::ChildProcess probe(prefix, { .output = output });
    // Waits at most 120 seconds; a probe still running then yields -1 and whatever output it
    // wrote.
    const std::optional<int> exitCode = probe.WaitForExit(std::chrono::seconds(120));
    return { exitCode.value_or(-1), testsupport::ReadWholeFile(output) };
}

// The programs that run the probe where the file system refuses the calls
// named (see refuse_file_calls); none for none.
std::vector<std::string> Refusing(const std::string& calls)
{
    // No calls to refuse: an empty prefix, so the probe is started directly.
    if (calls.empty())
        return {};
    // The calls to refuse form one comma-separated argument, such as "tmpfile,rename-flags,link".
    return { REFUSE_FILE_CALLS_PATH, calls };
}

// The file systems whose rename takes no flags (NFS, 9p, FUSE, a virtual
// machine's shared folder): with unnamed files (named by a hard link), or
// with neither.
const char* const kWithoutAFlaggedRename[] = { "rename-flags", "tmpfile,rename-flags,link" };

// A game on such a file system: the game's file is still saved once and kept
// by a second install.
TEST(FrameRatePatch, InstallAndUninstallWhereTheFileSystemRefusesAFlaggedRename)
{
    // Each name is copied into a std::string so it can be joined to the trace text.
    for (const std::string refused : kWithoutAFlaggedRename) {
        SCOPED_TRACE("refused: " + refused);
        Folders folders;
        const auto run = [&](const char* action) {
            // Only the output matters here: it holds both whether the action worked and its
            // message.
            return RunProbe(Refusing(refused), action, folders.app.path(), folders.game.path()).output;
        };
        // "ok\n", the message and a newline, as the probe prints a success.
        EXPECT_EQ(run("install"), "ok\n" + kInstalled + "\n");
        EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "frame-rate settings");
        EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.org"), "game's own settings");

        folders.game.Write("data/cmn/cfg_pc_m.ini", "changed by the game");
        EXPECT_EQ(run("install"), "ok\n" + kInstalled + "\n");
        EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "frame-rate settings");
        EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.org"), "game's own settings") << "the first install's";

        EXPECT_EQ(run("uninstall"), "ok\nFrame Rate Patch removed.\n");
        EXPECT_EQ(folders.game.Read("data/cmn/cfg_pc_m.ini"), "unchanged settings");
        // The game's folder holds only the ini and the .org: no temporary file is left from the
        // ways round the refused calls.
        EXPECT_EQ(
            testsupport::FolderNames(folders.game.path() / "data/cmn"), (std::vector<std::string> { "cfg_pc_m.ini", "cfg_pc_m.org" }));
    }
}

// The frame-rate file cannot be copied (the disk is full) after the game's
// file was moved aside: the game's file is put back there too.
TEST(FrameRatePatch, AnInstallThatCannotCopyPutsTheGameFileBackWhereTheFileSystemRefusesAFlaggedRename)
{
    // Needs root for the small disk; everyone else skips the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    for (const std::string refused : kWithoutAFlaggedRename) {
        SCOPED_TRACE("refused: " + refused);
        testsupport::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.ready());
        ScratchFolder app;
        // The frame-rate file, at 4100 bytes, is longer than the game's 4090-byte file, which is
        // put on the small disk.
        app.Write("backup/cfg_pc_m.07", std::string(4100, 'f'));
        disk.Write("game/data/cmn/cfg_pc_m.ini", std::string(4090, 'g'));
        // Filled after the game's file is written, so the install has no room for the copy.
        disk.Fill();
        // The names are taken after filling, so the later comparison shows that the failed install
        // added no file and lost none.
        const std::vector<std::string> names = disk.Names();
        const fs::path game = disk.Path("game");

        EXPECT_EQ(RunProbe(Refusing(refused), "install", app.path(), game).output,
            "failed\nFrame Rate Patch not installed.\n\"" + app.File("backup/cfg_pc_m.07")
                + "\" could not be copied to \"" + (game / "data/cmn/cfg_pc_m.ini").string()
                + "\": No space left on device.\n");
        // The moved-aside file is back under its own name with its bytes.
        EXPECT_EQ(disk.Read("game/data/cmn/cfg_pc_m.ini"), std::string(4090, 'g'));
        EXPECT_EQ(disk.Names(), names);
    }
}

// A restore ended in the middle of copying the game's big data file (a
// write past a file-size limit ends the probe as a kill would): the game
// keeps its file, and no temporary file of the copy outlives the next copy
// of that file; where the file system has unnamed files, none ever shows.
TEST(GameBackup, ARestoreEndedMidwayLeavesNoTemporaryPastTheNextCopy)
{
    // One run of the interrupted restore: the calls refused, and whether a named temporary file
    // stays until the next copy.
    struct Case {
        const char* refused;
        bool leavesTemporary; // a named one, until the next copy
    };
    // With nothing refused, the copy's file has no name and vanishes with the killed probe; with
    // tmpfile refused, the copy uses a named file, which stays.
    for (const Case& run : { Case { "", false }, Case { "tmpfile", true } }) {
        SCOPED_TRACE(std::string("refused: ") + run.refused);
        Folders folders;
        // A 1 MiB backup against a 64 KiB file-size limit: the copy of devdata.dat is cut off long
        // before its end.
        const std::string backup(1 << 20, 'b');
        folders.app.Write("backups/fifa07/locale.ini", WithLanguage(" ger"));
        folders.app.Write("backups/fifa07/devdata.dat", backup);
        const fs::path input = folders.game.path() / "data/input";

        std::vector<std::string> limited = Refusing(run.refused);
        // The limit is applied to the probe alone, after the refusing program, so the program that
        // refuses calls is not limited.
        limited.insert(limited.end(), { "prlimit", "--fsize=65536", "--" });
        const ProbeRun ended = RunProbe(limited, "restore", folders.app.path(), folders.game.path());
        // The probe restored the signal's default action, so the write past the limit ends it; the
        // exit code is 128 plus the signal's number.
        ASSERT_EQ(ended.exitCode, 128 + SIGXFSZ) << ended.output;
        // The game's data file keeps its old bytes: the cut copy never replaced it.
        EXPECT_EQ(folders.game.Read("data/input/devdata.dat"), std::string("dev\0data", 8));
        // 1 is devdata.dat alone; 2 is devdata.dat with the named temporary left by the killed
        // probe.
        EXPECT_EQ(testsupport::FolderNames(input).size(), run.leavesTemporary ? 2u : 1u);

        // The second restore runs without the limit but with the same refusals, so it meets the
        // leftover temporary.
        EXPECT_EQ(RunProbe(Refusing(run.refused), "restore", folders.app.path(), folders.game.path()).output,
            "ok\nBackup restored.\n");
        EXPECT_EQ(folders.game.Read("data/input/devdata.dat"), backup);
        // Only devdata.dat is left: the next copy of the file clears the leftover temporary.
        EXPECT_EQ(testsupport::FolderNames(input), std::vector<std::string> { "devdata.dat" });
    }
}

// A FIFO where the game has a file (reading it would wait for a writer for
// ever): every action refuses it at once with the reason, never opens it
// and leaves it a FIFO; the other file of a backup is still copied.
TEST(GameFiles, AFifoWhereAGameFileBelongsIsRefusedWithoutBeingOpened)
{
    // One action against a FIFO: the action's name, the FIFO's path in the game's folder and the
    // expected output built from the two folders.
    struct Case {
        const char* action;
        const char* fifo; // in the game's folder
        // The probe's output, given the launcher's and the game's folder.
        std::function<std::string(const std::string& app, const std::string& game)> output;
    };
    // A restore with a FIFO at locale.ini still copies devdata.dat, and a create with one at
    // devdata.dat still copies locale.ini; both report as failed.
    const std::vector<Case> cases = {
        { "language", "locale.ini",
            [](const std::string&, const std::string& game) {
                return "failed\nLanguage not changed.\nThe file \"" + game
                    + "/locale.ini\" could not be written: Not a regular file.\n";
            } },
        { "superstart", "locale.ini",
            [](const std::string&, const std::string& game) {
                return "failed\nFifa Superstart not changed.\nThe file \"" + game
                    + "/locale.ini\" could not be written: Not a regular file.\n";
            } },
        { "restore", "locale.ini",
            [](const std::string& app, const std::string& game) {
                return "failed\nBackup only partly restored.\n\"" + app
                    + "/backups/fifa07/locale.ini\" could not be copied to \"" + game
                    + "/locale.ini\": Not a regular file.\n\"" + app + "/backups/fifa07/devdata.dat\" was copied to \""
                    + game + "/data/input/devdata.dat\".\n";
            } },
        { "create", "data/input/devdata.dat",
            [](const std::string& app, const std::string& game) {
                return "failed\nBackup only partly created.\n\"" + game + "/locale.ini\" was copied to \"" + app
                    + "/backups/fifa07/locale.ini\".\n\"" + game + "/data/input/devdata.dat\" could not be copied to \""
                    + app + "/backups/fifa07/devdata.dat\": Not a regular file.\n";
            } },
        { "uninstall", "data/cmn/cfg_pc_m.ini",
            [](const std::string& app, const std::string& game) {
                return "failed\nFrame Rate Patch not removed.\n\"" + app
                    + "/backup/cfg_pc_m.org\" could not be copied to \"" + game
                    + "/data/cmn/cfg_pc_m.ini\": Not a regular file.\n";
            } },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.action);
        Folders folders;
        // A backup is made ready so that a restore has both of its sources.
        folders.app.Write("backups/fifa07/locale.ini", WithLanguage(" ger"));
        folders.app.Write("backups/fifa07/devdata.dat", "backed up");
        const fs::path fifo = folders.game.path() / run.fifo;
        // The regular file goes first, as mkfifo fails on a name that exists.
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        // Non-blocking, so the read below returns at once: with no event it gives -1 and EAGAIN,
        // and any open of the FIFO would have queued an event.
        const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        // Watched before the probe runs, so an open at any time during the action is recorded.
        ASSERT_GE(::inotify_add_watch(opens, fifo.c_str(), IN_OPEN), 0);

        const ProbeRun probe = RunProbe({}, run.action, folders.app.path(), folders.game.path());
        EXPECT_EQ(probe.output, run.output(folders.app.path().string(), folders.game.path().string()));
        char event[4096];
        // A successful read means an IN_OPEN event was queued, that is, something opened the FIFO.
        EXPECT_EQ(::read(opens, event, sizeof event), -1) << "the FIFO was opened";
        EXPECT_EQ(errno, EAGAIN);
        ::close(opens);
        // The FIFO was not replaced by a regular file.
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

// --- A full disk -------------------------------------------------------------

// A game's "locale.ini" that fills its last page but for a few bytes, so that
// a changed language needs one page more.
std::string FullPageLocale()
{
    // Puts a comment line in front, sized so the whole text is 4090 bytes: the line is "; " plus
    // 4090 - size - 4 dashes plus "\r\n", which is 4090 - size bytes. If the shipped text were 300
    // bytes, that is 3786 dashes, a 3790-byte line and 4090 in all. The shipped text must stay
    // under 4086 bytes for the count to be positive.
    std::string text = kShippedLocale;
    text.insert(0, "; " + std::string(4090 - text.size() - 4, '-') + "\r\n");
    return text;
}

// Where the test puts the small disk: under the game's folder or the
// launcher's.
enum class OnDisk { Game, App };

// One full-disk case: its name, which folder sits on the small disk, the action on the launcher's
// and the game's folder, and the expected message.
struct FullDiskCase {
    const char* name;
    OnDisk onDisk;
    std::function<launcher::GameFileResult(const fs::path& app, const fs::path& game)> action;
    // The message, given the launcher's and the game's folder.
    std::function<std::string(const std::string& app, const std::string& game)> message;
};

// Every action on a full disk: it reports the real reason, and every file of
// the game and of the launcher keeps its bytes, with no file added or lost.
TEST(GameFiles, OnAFullDiskEveryFileKeepsItsBytesAndTheMessageSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    // The game's data file is larger than the old backup's, so a create must find room beyond what
    // the old copy holds.
    const std::string devdata(12300, 'd'); // the game's data, bigger than the old backup
    const std::string oldBackup(8250, 'b');
    // Only create writes into the launcher's folder, so only it puts the launcher's side on the
    // small disk; each of the others writes into the game's folder.
    const std::vector<FullDiskCase> cases = {
        { "language", OnDisk::Game,
            [](const fs::path&, const fs::path& game) { return launcher::WriteLanguage(game, " ger"); },
            [](const std::string&, const std::string& game) {
                return "Language not changed.\nThe file \"" + game
                    + "/locale.ini\" could not be written: No space left on device.";
            } },
        { "superstart", OnDisk::Game,
            [](const fs::path&, const fs::path& game) {
                return launcher::WriteSuperstart(game, launcher::Superstart::On);
            },
            [](const std::string&, const std::string& game) {
                return "Fifa Superstart not changed.\nThe file \"" + game
                    + "/locale.ini\" could not be written: No space left on device.";
            } },
        { "install", OnDisk::Game, launcher::InstallFrameRatePatch,
            [](const std::string& app, const std::string& game) {
                return "Frame Rate Patch not installed.\n\"" + app + "/backup/cfg_pc_m.07\" could not be copied to \""
                    + game + "/data/cmn/cfg_pc_m.ini\": No space left on device.";
            } },
        { "uninstall", OnDisk::Game, launcher::UninstallFrameRatePatch,
            [](const std::string& app, const std::string& game) {
                return "Frame Rate Patch not removed.\n\"" + app + "/backup/cfg_pc_m.org\" could not be copied to \""
                    + game + "/data/cmn/cfg_pc_m.ini\": No space left on device.";
            } },
        { "create", OnDisk::App, launcher::CreateBackup,
            [](const std::string& app, const std::string& game) {
                return "Backup not created.\n\"" + game + "/locale.ini\" could not be copied to \"" + app
                    + "/backups/fifa07/locale.ini\": No space left on device.\n\"" + game
                    + "/data/input/devdata.dat\" could not be copied to \"" + app
                    + "/backups/fifa07/devdata.dat\": No space left on device.";
            } },
        { "restore", OnDisk::Game, launcher::RestoreBackup,
            [](const std::string& app, const std::string& game) {
                return "Backup not restored.\n\"" + app + "/backups/fifa07/locale.ini\" could not be copied to \""
                    + game + "/locale.ini\": No space left on device.\n\"" + app
                    + "/backups/fifa07/devdata.dat\" could not be copied to \"" + game
                    + "/data/input/devdata.dat\": No space left on device.";
            } },
    };
    for (const FullDiskCase& run : cases) {
        SCOPED_TRACE(run.name);
        testsupport::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.ready());
        ScratchFolder scratch;
        // The folder the action writes into is on the small disk, the other in an ordinary scratch
        // folder.
        const fs::path game = run.onDisk == OnDisk::Game ? disk.Path("game") : scratch.path() / "game";
        const fs::path app = run.onDisk == OnDisk::App ? disk.Path("app") : scratch.path() / "app";
        // The game's files, the shipped files and an older, smaller backup.
        const std::vector<std::pair<fs::path, std::string>> files = {
            { game / "locale.ini", FullPageLocale() },
            { game / "data/cmn/cfg_pc_m.ini", std::string(4090, 'g') },
            { game / "data/input/devdata.dat", devdata },
            { app / "backup/cfg_pc_m.07", std::string(4100, 'f') },
            { app / "backup/cfg_pc_m.org", std::string(4100, 'u') },
            { app / "backups/fifa07/locale.ini", kShippedLocale + std::string(4096, ';') },
            { app / "backups/fifa07/devdata.dat", oldBackup },
        };
        for (const auto& [file, bytes] : files) {
            // Parent folders are created first, as the paths are written in full and not through a
            // ScratchFolder.
            fs::create_directories(file.parent_path());
            testsupport::WriteWholeFile(file, bytes);
        }
        // Filled after all files are written, so the action has no room to write.
        disk.Fill();
        // Names are taken after filling, so the check below sees any file the action added or
        // lost.
        const std::vector<std::string> names = disk.Names();

        // The action is called in this process, not through the probe.
        const launcher::GameFileResult result = run.action(app, game);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, run.message(app.string(), game.string()));
        // Every file on both sides keeps its bytes, including the source files of the action.
        for (const auto& [file, bytes] : files)
            EXPECT_EQ(testsupport::ReadWholeFile(file), bytes) << file;
        EXPECT_EQ(disk.Names(), names);
    }
}

} // namespace

namespace {

// The game comes from a Windows installer, whose file names need not have
// the case the launcher writes them in; Windows finds them all the same.
TEST(GameFiles, TheGamesFilesAreFoundWhateverTheCaseOfTheirNames)
{
    // The game's files are created in upper and mixed case, while the launcher names them in lower
    // case.
    ScratchFolder app;
    ScratchFolder game;
    app.Write("backup/cfg_pc_m.07", "frame-rate settings");
    game.Write("LOCALE.INI", kShippedLocale);
    game.Write("Data/Cmn/CFG_PC_M.INI", "game's own settings");
    game.Write("Data/Input/DevData.dat", "dev data");
    // Every path under the game's folder, relative to it and sorted, for the final check that no
    // file was added beside the game's own.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(game.path()))
            found.push_back(fs::relative(entry.path(), game.path()).string());
        std::sort(found.begin(), found.end());
        return found;
    };

    EXPECT_TRUE(launcher::WriteLanguage(game.path(), " ger").succeeded);
    // The edit goes into LOCALE.INI itself: no new lower-case locale.ini is made.
    EXPECT_EQ(game.Read("LOCALE.INI"), WithLanguage(" ger"));
    EXPECT_TRUE(launcher::CreateBackup(app.path(), game.path()).succeeded);
    // The backup folder's own files are written and read in lower case; only the game's side keeps
    // its case.
    EXPECT_EQ(app.Read("backups/fifa07/devdata.dat"), "dev data");
    game.Write("Data/Input/DevData.dat", "damaged");
    EXPECT_TRUE(launcher::RestoreBackup(app.path(), game.path()).succeeded);
    // The restore writes into DevData.dat, not into a new data/input/devdata.dat.
    EXPECT_EQ(game.Read("Data/Input/DevData.dat"), "dev data");

    // A copy saved earlier under another case is kept as the first install's.
    game.Write("Data/Cmn/CFG_PC_M.ORG", "saved earlier");
    EXPECT_TRUE(launcher::InstallFrameRatePatch(app.path(), game.path()).succeeded);
    EXPECT_EQ(game.Read("Data/Cmn/CFG_PC_M.INI"), "frame-rate settings");
    EXPECT_EQ(game.Read("Data/Cmn/CFG_PC_M.ORG"), "saved earlier");

    // Seven entries, all in their original case: no action added a lower-case twin beside a game
    // file.
    EXPECT_EQ(names(),
        (std::vector<std::string> { "Data", "Data/Cmn", "Data/Cmn/CFG_PC_M.INI", "Data/Cmn/CFG_PC_M.ORG", "Data/Input",
            "Data/Input/DevData.dat", "LOCALE.INI" }))
        << "no second file beside the game's own";
}

TEST(GameFiles, TheGameProgramIsFoundWhateverTheCaseOfItsName)
{
    ScratchFolder app;
    ScratchFolder game;
    const fs::path started = game.path() / "started";
    // A shell script standing in for the game program: it writes the path it was started by into
    // the file named started, so the test can tell that it ran.
    const fs::path program = game.Write("FIFA07.EXE", "#!/bin/sh\necho \"$0\" > '" + started.string() + "'\n");
    // The script must be executable to be started.
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    std::vector<std::string> messages;
    // The first callback records each text it is given, so the test can check afterwards that none
    // came.
    launcher::ToolStarts starts(app.path(), game.path(),
        { [&](const std::string& text) { messages.push_back(text); }, [] { return std::nullopt; }, {} });

    starts.StartGame();
    // The start is not awaited, so this polls for the script's file every 10 ms, for up to 500
    // rounds (about five seconds).
    for (int wait = 0; wait < 500 && !fs::exists(started); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(started));
    // A start that found the program under its upper-case name gives no message.
    EXPECT_TRUE(messages.empty());
}

} // namespace
