// The launcher's pieces that need no window: the version information, the
// switches, the game's folder from the registry and the demo copy.
#include "launcher/file_version_info.h"
#include "launcher/game_dir.h"
#include "launcher/switches.h"
#include "launcher/tool_starts.h"
#include "platform/registry.h"
#include "platform/version_resource.h"
#include "tests/support/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

// This test program's own version information: another translation than
// the launcher's, so a read that ignores the translation is caught.
PLATFORM_VERSION_RESOURCE("\\VarFileInfo\\Translation=0407 04b0\n"
                          "\\StringFileInfo\\040904E4\\FileVersion=9.9.9.9\n"
                          "\\StringFileInfo\\040704B0\\FileVersion=2.0.0.1\n"
                          "\\StringFileInfo\\040704B0\\CompanyName=Test Company\n"
                          "\\StringFileInfo\\040704B0\\Comments=test program");

namespace launcher {
namespace {

namespace fs = std::filesystem;

using testsupport::ScratchFolder;

// Changes the process's current folder for its own lifetime and restores the previous one when
// destroyed. previous_ is set in the initializer list, so it is read before the body changes the
// folder. fs::current_path throws when either change fails. The change affects the whole process.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder)
        : previous_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(FileVersionInfo, TheLauncherReportsItsOwnVersionThroughItsTranslation)
{
    const TFileVersionInfo info(HARBINET07_PATH);
    // Field 2 holds the file version and field 7 the name, both read through the launcher's own
    // translation.
    EXPECT_EQ(info[2], "1.1.7.0");
    EXPECT_EQ(info[7], "Harbinet07");
    EXPECT_EQ(info[0], "") << "not in the resource";
    // Any index outside the fields gives the same text as index 2.
    for (int outside : { -1, 10, 1000 })
        EXPECT_EQ(info[outside], "1.1.7.0") << outside;
}

TEST(FileVersionInfo, AMissingFileIsReplacedByTheRunningProgram)
{
    ScratchFolder folder;
    const TFileVersionInfo info(folder.path() / "no such file.exe");
    EXPECT_EQ(info[2], "2.0.0.1");
    EXPECT_EQ(info[0], "Test Company");
    EXPECT_EQ(info[9], "test program");
    // Field 1 is not in this program's resource, so it reads as empty.
    EXPECT_EQ(info[1], "");
}

TEST(FileVersionInfo, AFileWithoutVersionInformationGivesTenEmptyTexts)
{
    ScratchFolder folder;
    const fs::path plain = folder.path() / "plain.exe";
    // The file starts with "MZ" but holds no version resource.
    std::ofstream(plain) << "MZ not a program";
    const TFileVersionInfo info(plain);
    for (int index = 0; index < TFileVersionInfo::kFieldCount; ++index)
        EXPECT_EQ(info[index], "") << index;
}

TEST(FileVersionInfo, HarbinetExeInTheCurrentFolderIsTheFileWhoseVersionIsReported)
{
    ScratchFolder folder;
    CurrentFolder inside(folder.path());
    // With no HARBINET.EXE in the current folder, the running test program's version is reported.
    // Once the launcher is copied in under that name, its version is reported.
    EXPECT_EQ(ReadOwnFileVersion(), "2.0.0.1") << "no HARBINET.EXE: the running program";
    fs::copy_file(HARBINET07_PATH, folder.path() / "HARBINET.EXE");
    EXPECT_EQ(ReadOwnFileVersion(), "1.1.7.0");
}

TEST(Switches, EachSwitchMatchesOnlyItsExactText)
{
    // Matching is exact and case-sensitive. A trailing blank, a slash instead of the dash, a
    // longer text or an unknown name all give std::nullopt.
    const std::pair<const char*, std::optional<LauncherSwitch>> cases[] = {
        { "-Vennick", LauncherSwitch::Vennick },
        { "-Quaylet1.1", LauncherSwitch::Quaylet11 },
        { "-Quaylet1.5", LauncherSwitch::Quaylet15 },
        { "-ReelwickRecorder", LauncherSwitch::ReelwickRecorder },
        { "-Pingrove", LauncherSwitch::Pingrove },
        { "-IP", LauncherSwitch::IP },
        { "-DirectIP", LauncherSwitch::DirectIP },
        { "-quaylet1.5", std::nullopt },
        { "-Quaylet1.52", std::nullopt },
        { "-ip", std::nullopt },
        { "-IP ", std::nullopt },
        { "/IP", std::nullopt },
        { "", std::nullopt },
        { "-Harbinet", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MatchSwitch(text), expected) << text;
}

class GameDirTest : public ::testing::Test {
protected:
    // The registry is pointed at a folder inside the scratch folder, and the Wine prefix at a path
    // that does not exist. The third argument 1 replaces any value already set.
    void SetUp() override
    {
        ::setenv("HARBINET_REGISTRY_DIR", (folder_.path() / "registry").c_str(), 1);
        ::setenv("WINEPREFIX", (folder_.path() / "no prefix").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("HARBINET_REGISTRY_DIR");
        ::unsetenv("WINEPREFIX");
    }
    ScratchFolder folder_;
};

TEST_F(GameDirTest, NoValueGivesAnEmptyFolderAndLeavesTheKeyBehindInTheSuitesOwnHive)
{
    // With no value stored, the folder is empty, yet the lookup leaves the key created.
    EXPECT_EQ(FindGameDir(), fs::path());
    EXPECT_TRUE(platform::registry::Key::Open(platform::registry::Hive::LocalMachine, kGameKey).has_value());
    EXPECT_FALSE(fs::exists(folder_.path() / "no prefix")) << "the Wine prefix is never written";
}

TEST_F(GameDirTest, AValueThatDoesNotFitTheBufferGivesAnEmptyFolder)
{
    const auto key = platform::registry::Key::Create(platform::registry::Hive::LocalMachine, kGameKey);
    ASSERT_TRUE(key);
    // 255 characters still fit the read buffer; 256 do not, so that read gives no value.
    const std::pair<std::string, bool> cases[] = {
        { std::string(255, 'a'), true },
        { std::string(256, 'a'), false },
    };
    for (const auto& [value, fits] : cases) {
        ASSERT_TRUE(key->WriteString(kInstallDirValue, value));
        EXPECT_EQ(ReadInstallDir().has_value(), fits) << value.size();
    }
}

TEST(DemoCopy, TheCopyReplacesTheTargetAndAFailedCopyLeavesItAlone)
{
    ScratchFolder folder;
    const fs::path target = folder.path() / "Match.f07d";
    const fs::path source = folder.path() / "cup.f07d";
    std::ofstream(target) << "old";
    std::ofstream(source) << "";
    // An empty source replaces the target, so the target ends at 0 bytes.
    EXPECT_TRUE(CopyDemo(source, target));
    EXPECT_EQ(fs::file_size(target), 0u) << "an empty demo is copied as it is";
    // Writes the 3-byte "old" again, so the failed copy below can be seen to leave the target
    // unchanged.
    std::ofstream(target) << "old";
    EXPECT_FALSE(CopyDemo(folder.path() / "missing.f07d", target));
    EXPECT_EQ(fs::file_size(target), 3u);
    EXPECT_TRUE(CopyDemo(target, target));
    EXPECT_EQ(fs::file_size(target), 3u) << "copied onto itself, the demo stays whole";
    // Only the target and the source remain, so no copy leaves an extra file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

} // namespace
} // namespace launcher
