/*
 * Tests WindowsPathToLocal against a throwaway Wine prefix whose dosdevices links map drives C:
 * and Z:. Drive paths are joined onto the drive's link, and relative paths stay relative to the
 * current folder. Each name is matched against what exists on disk regardless of case, and names
 * that exist nowhere keep their written form. WinePrefix is also checked to take WINEPREFIX, or
 * HOME/.wine when that variable is empty.
 */
#include "platform/windows_path.h"

#include "platform/concat.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::WindowsPathToLocal;

// A Wine prefix of the test's own whose drive C: holds the game's folder,
// named as the game's installer names it.
class WindowsPath : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
        std::string pattern = (fs::temp_directory_path() / "windows-path-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder_ = pattern;
        prefix_ = folder_ / "prefix";
        game_ = prefix_ / "drive_c" / "Program Files" / "EA SPORTS" / "FIFA 07";
        fs::create_directories(game_ / "data" / "cmn");
        fs::create_directories(prefix_ / "dosdevices");
        // A relative link, as Wine lays it out, so c: resolves to drive_c inside this prefix.
        fs::create_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
        fs::create_symlink("/", prefix_ / "dosdevices" / "z:");
        // These files exist so the lookup has real spellings, such as Fifa07.exe, to match
        // mixed-case input against.
        std::ofstream(game_ / "Fifa07.exe") << "MZ";
        std::ofstream(game_ / "data" / "cmn" / "cfg_pc_m.ini") << "";
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        // Tests change the current folder, so it is restored in TearDown before folder_ is
        // removed.
        oldFolder_ = fs::current_path();
    }
    void TearDown() override
    {
        fs::current_path(oldFolder_);
        unsetenv("WINEPREFIX");
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path prefix_;
    fs::path game_;
    fs::path oldFolder_;
};

TEST_F(WindowsPath, DrivePathsGoThroughThePrefixsDriveLinks)
{
    const fs::path c = prefix_ / "dosdevices" / "c:";
    // Expected results keep the dosdevices/c: link itself rather than its resolved target.
    const fs::path game = c / "Program Files" / "EA SPORTS" / "FIFA 07";
    const struct {
        const char* windows;
        fs::path local;
    } cases[] = {
        { "C:\\Program Files\\EA SPORTS\\FIFA 07\\Fifa07.exe", game / "Fifa07.exe" },
        { "c:\\PROGRAM FILES\\ea sports\\fifa 07\\FIFA07.EXE", game / "Fifa07.exe" },
        { "C:/Program Files/EA SPORTS/FIFA 07/data\\CMN\\Cfg_PC_M.ini", game / "data" / "cmn" / "cfg_pc_m.ini" },
        // The game's install folder with its closing backslash, then a file
        // name appended to it, as the launcher builds its paths.
        { "C:\\Program Files\\EA SPORTS\\FIFA 07\\", game },
        { "C:\\Program Files\\EA SPORTS\\FIFA 07\\locale.ini", game / "locale.ini" },
        { "C:\\program files\\EA SPORTS\\Missing\\Sub\\File.ini",
            c / "Program Files" / "EA SPORTS" / "Missing" / "Sub" / "File.ini" },
        { "C:\\\\Program Files\\\\EA SPORTS", c / "Program Files" / "EA SPORTS" },
        { "C:", c },
        { "Z:\\tmp", prefix_ / "dosdevices" / "z:" / "tmp" },
    };
    for (const auto& [windows, local] : cases)
        EXPECT_EQ(WindowsPathToLocal(windows), local) << windows;
    // The mapped path really reaches the file through the drive link.
    EXPECT_TRUE(fs::is_regular_file(WindowsPathToLocal("c:\\program files\\ea sports\\fifa 07\\fifa07.exe")));
}

TEST_F(WindowsPath, OtherPathsKeepTheirPlace)
{
    // Relative inputs are resolved against this folder, yet the results stay relative.
    fs::current_path(game_);
    const struct {
        const char* windows;
        fs::path local;
    } cases[] = {
        { "data\\cmn\\cfg_pc_m.ini", "data/cmn/cfg_pc_m.ini" },
        { "DATA\\Cmn\\CFG_PC_M.INI", "data/cmn/cfg_pc_m.ini" },
        { "data\\input\\devdata.dat", "data/input/devdata.dat" },
        { "fifa07.EXE", "Fifa07.exe" },
        { ".\\Fifa07.exe", "./Fifa07.exe" },
        { "..\\FIFA 07\\FIFA07.exe", "../FIFA 07/Fifa07.exe" },
        { "", "" },
    };
    for (const auto& [windows, local] : cases)
        EXPECT_EQ(WindowsPathToLocal(windows), local) << windows;
    // A rooted path without a drive letter gives an absolute local path, with the last name
    // matched to its on-disk case.
    const std::string absolute = platform::Concat({ "\\", game_.relative_path().string(), "\\FIFA07.EXE" });
    EXPECT_EQ(WindowsPathToLocal(absolute), game_ / "Fifa07.exe");
}

TEST_F(WindowsPath, AnExactNameWinsOverOneInAnotherCase)
{
    fs::create_directories(game_ / "Data" / "cmn");
    std::ofstream(game_ / "Data" / "cmn" / "other.ini") << "";
    fs::current_path(game_);
    // With both Data and data present, the exact spelling is chosen for each path.
    EXPECT_EQ(WindowsPathToLocal("Data\\cmn\\other.ini"), "Data/cmn/other.ini");
    EXPECT_EQ(WindowsPathToLocal("data\\cmn\\cfg_pc_m.ini"), "data/cmn/cfg_pc_m.ini");
}

TEST_F(WindowsPath, PrefixDefaultsToTheHomeFolders)
{
    EXPECT_EQ(platform::WinePrefix(), prefix_);
    // HOME is saved so it can be put back at the end.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("WINEPREFIX", "", 1);
    setenv("HOME", folder_.c_str(), 1);
    EXPECT_EQ(platform::WinePrefix(), folder_ / ".wine");
    // Drive D: has no link in this prefix, yet its path is still built under dosdevices/d:.
    EXPECT_EQ(WindowsPathToLocal("D:\\Games"), folder_ / ".wine" / "dosdevices" / "d:" / "Games");
    setenv("HOME", home.c_str(), 1);
}

} // namespace
