// The game as a Windows program under Wine: its folder found through the
// Wine prefix's registry and drive links, started with the folder the
// launcher leaves current.
#include "launcher/main_form.h"
#include "platform/forms/message_box.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_test.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <cstdlib>
#include <fstream>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    EXPECT_TRUE(messages_.empty());
    ::unsetenv("HARBINET_ECHO_FILE");
}

} // namespace
} // namespace launcher::testing
