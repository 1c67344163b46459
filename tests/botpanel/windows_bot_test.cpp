// "Start Bot" with a Windows bot under Wine: the bot's GetCommandLineA() is
// "Vennick.exe " and the command line, byte for byte, in code page 1252.
#include "bot_fixture.h"
#include "command_line_expect.h"

#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_prefix.h"

namespace botpanel::testing {
namespace {

class WindowsBotTest : public BotStartTest {
protected:
    void SetUp() override
    {
        // The base setup runs before the skip check, because gtest still calls TearDown after a
        // skip and the base TearDown then has a fixture to undo.
        BotStartTest::SetUp();
        if (!testsupport::WinePrefix::WineInstalled())
            GTEST_SKIP() << "wine is not installed";
        testsupport::WinePrefix::Shared().UseInThisProcess();
        // The command-line echo program stands in as the bot, under the .exe name; any
        // extensionless Vennick file is removed first.
        std::filesystem::remove(botFolder_ / "Vennick");
        std::filesystem::copy_file(COMMAND_LINE_ECHO_PATH, botFolder_ / "Vennick.exe");
        // The echo program writes what it received to this file, and WaitForEcho reads it back.
        echo_ = folder_ / "echo.txt";
        ::setenv("HARBINET_ECHO_FILE", echo_.c_str(), 1);
        ::setenv("HARBINET_WINE_BRIDGE", WINE_BRIDGE_PATH, 1);
    }
    // The variables are unset even when SetUp skipped before setting them; unsetting an absent
    // variable does nothing.
    void TearDown() override
    {
        ::unsetenv("HARBINET_ECHO_FILE");
        ::unsetenv("HARBINET_WINE_BRIDGE");
        BotStartTest::TearDown();
    }

    std::filesystem::path echo_;
};

TEST_F(WindowsBotTest, GetsTheExactCommandLineInItsFolder)
{
    auto form = MakeForm();
    FillExample(*form);
    form->Button1->click();
    const auto echo = testsupport::WaitForEcho(echo_, std::chrono::seconds(60));
    ASSERT_TRUE(echo);
    EXPECT_TRUE(
        SameCommandLine(WithDemoTimeMarked(echo->commandLine), "Vennick.exe " + ExampleCommandLine(), kTestPassword));
    // Both sides are made canonical, so a symlinked or differently spelled path to the same folder
    // still compares equal.
    EXPECT_EQ(std::filesystem::canonical(echo->currentFolder), std::filesystem::canonical(botFolder_));
}

TEST_F(WindowsBotTest, LettersBeyondAsciiArriveInTheWindowsCodePage)
{
    auto form = MakeForm();
    form->Botnick->setEditText(QString::fromUtf8("J\u00F6rg"));
    form->Host->setEditText(QString::fromUtf8("Gro\u00DF \u20AC"));
    form->Button1->click();
    const auto echo = testsupport::WaitForEcho(echo_, std::chrono::seconds(60));
    ASSERT_TRUE(echo);
    // In code page 1252, ö is 0xF6, ß is 0xDF and € is 0x80. The nick reaches the bot prefixed
    // with "nick ^".
    const std::string start = "Vennick.exe \"" + std::string(kTestIrcHost) + "\" \"nick ^J\xF6rg\" \"Gro\xDF \x80\" ";
    EXPECT_EQ(echo->commandLine.substr(0, start.size()), start);
    // The bot still starts with the non-ASCII nick, and the panel also reports the nick as
    // erroneous.
    EXPECT_EQ(messages_, std::vector<std::string> { "Erroneous Nickname." });
}

} // namespace
} // namespace botpanel::testing
