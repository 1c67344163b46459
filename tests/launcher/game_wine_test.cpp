// The game and the direct-IP tool as Windows programs under Wine: the game's
// folder found through the Wine prefix's registry and drive links, each
// started with the folder the launcher leaves current and with the command
// line that argv[0] makes.
#include "launcher/harbinet_ini.h"
#include "launcher/main_form.h"
#include "platform/forms/message_box.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_test.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A path of this system as Windows programs see it on the prefix's drive Z:
// (the whole file system).
std::string OnDriveZ(const fs::path& path)
{
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

class GameUnderWineTest : public testsupport::WineTest {
protected:
    static void SetUpTestSuite()
    {
        testsupport::StartTestApplication("Harbinet07", testsupport::TestDisplay::Offscreen);
    }

    void SetUp() override
    {
        testsupport::WineTest::SetUp();
        if (IsSkipped())
            return;
        platform::forms::SetBoxHandler([this](const platform::forms::BoxRequest& request) {
            messages_.push_back(request.text);
            return platform::forms::BoxAnswer::Ok;
        });
    }
    void TearDown() override { platform::forms::SetBoxHandler({}); }

    // The value as the game's 32-bit installer leaves it in a 64-bit prefix.
    void WriteInstallDir(const std::string& windowsPath) const
    {
        prefix().KillAll();
        std::string escaped;
        for (char c : windowsPath)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::ofstream(prefix().path() / "system.reg", std::ios::app)
            << "\n[Software\\\\Wow6432Node\\\\EA SPORTS\\\\FIFA 07] 1700000000\n"
            << "\"Install Dir\"=\"" << escaped << "\"\n";
    }

    LauncherTree tree_;
    std::vector<std::string> messages_;
};

TEST_F(GameUnderWineTest, TheGameIsFoundThroughThePrefixAndRunsInTheFolderTheLauncherLeftCurrent)
{
    const fs::path gameDir = prefix().path() / "drive_c" / "Games" / "FIFA 07";
    fs::create_directories(gameDir);
    fs::copy_file(COMMAND_LINE_ECHO_PATH, gameDir / "Fifa07.exe", fs::copy_options::overwrite_existing);
    // Written in other letter cases than the folders on disk.
    WriteInstallDir("c:\\GAMES\\fifa 07\\");
    const fs::path echo = tree_.root() / "game started.txt";
    ::setenv("HARBINET_ECHO_FILE", echo.c_str(), 1);
    tree_.InstallAllTools();

    TMainForm form(tree_.appDir());
    ASSERT_FALSE(form.GameDir.empty());
    EXPECT_TRUE(fs::equivalent(form.GameDir, gameDir)) << form.GameDir;

    form.Button4->click(); // the recorder leaves its folder current
    form.Button6->click();
    const auto record = testsupport::WaitForEcho(echo, 60s);
    ASSERT_TRUE(record) << "the game did not start";
    EXPECT_EQ(record->currentFolder, tree_.appDir() / "Reelwick");
    // Its command line is the launcher's folder and "Fifa07.exe", not its
    // own path, written as it stands since no such file is there.
    EXPECT_EQ(record->commandLine, OnDriveZ(tree_.appDir() / "Fifa07.exe"));
    EXPECT_TRUE(messages_.empty());
    ::unsetenv("HARBINET_ECHO_FILE");
}

TEST_F(GameUnderWineTest, AnArgv0ThatNamesAFileReachesTheWindowsProgramInItsShortForm)
{
    const fs::path echo = tree_.root() / "started.txt";
    ::setenv("HARBINET_ECHO_FILE", echo.c_str(), 1);
    tree_.InstallAllTools();
    WriteSetting(tree_.appDir(), "Tamberlo", "OK");
    // The outside direct-IP tool as a Windows program; argv[0] is its path.
    fs::remove(tree_.appDir() / "Tamberlo" / "Tamberlo");
    fs::copy_file(COMMAND_LINE_ECHO_PATH, tree_.appDir() / "Tamberlo" / "Tamberlo.exe");
    // The game in the launcher's own folder: argv[0] names it.
    const fs::path gameDir = tree_.appDir();
    fs::copy_file(COMMAND_LINE_ECHO_PATH, gameDir / "Fifa07.exe");

    TMainForm form(tree_.appDir());
    form.GameDir = gameDir;
    for (const char* item : { "TamberlobyColm1", "Button6" }) {
        SCOPED_TRACE(item);
        fs::remove(echo);
        if (auto* button = form.findChild<QPushButton*>(item))
            button->click();
        else
            form.findChild<QAction*>(item)->trigger();
        const auto record = testsupport::WaitForEcho(echo, 60s);
        ASSERT_TRUE(record) << "the program did not start";
        const std::string& line = record->commandLine;
        // No blank: the folders' names with blanks are written short.
        EXPECT_EQ(line.find(' '), std::string::npos) << line;
        EXPECT_TRUE(line.starts_with("Z:\\")) << line;
        const std::string name = std::string(item) == "Button6" ? "\\FIFA07.EXE" : "\\TAMBERLO.EXE";
        EXPECT_TRUE(EqualsIgnoringCase(line.substr(line.size() - std::min(line.size(), name.size())), name)) << line;
    }
    EXPECT_TRUE(messages_.empty());
    ::unsetenv("HARBINET_ECHO_FILE");
}

} // namespace
} // namespace launcher::testing
