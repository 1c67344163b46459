// The panel program's "Start Bot" with a Windows bot while Wine takes long
// (as when it updates the prefix after a Wine upgrade): the window answers
// all along, and the bot starts once Wine is done.
#include "panel_process.h"

#include "common/external_ip.h"
#include "platform/window.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/wine/scripted_wine.h"
#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_prefix.h"
#include "tests/support/x/answers_ping.h"

#include <gtest/gtest.h>

// After the test library, whose names Xlib's macros would change.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fstream>

namespace botpanel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than any clock that would end Wine under a start that waits.
constexpr auto kWineTakes = 40s;
// A generous bound for a window whose event loop runs; far below the time
// Wine takes here.
constexpr auto kAnswerWithin = 20s;

// A left click on the window's "Start Bot" (18, 262, 75 by 25 in the
// window), as a user's.
void ClickStartBot(platform::WindowHandle window)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 18 + 37, 262 + 12, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST(WindowsBotProgramTest, ASlowWineStartsTheBotWhileTheWindowAnswers)
{
    if (!testsupport::WinePrefix::WineInstalled())
        GTEST_SKIP() << "wine is not installed";
    const testsupport::WinePrefix& prefix = testsupport::WinePrefix::Shared();
    testsupport::ScratchFolder scratch;
    const fs::path folder = scratch.path();
    fs::create_directories(folder / "app" / "Vennick");
    fs::create_directories(folder / "win" / "system32");
    fs::copy_file(VENNICK_GUI_PATH, folder / "app" / "VennickGUI");
    fs::copy_file(COMMAND_LINE_ECHO_PATH, folder / "app" / "Vennick" / "Vennick.exe");
    testsupport::LoopbackHttpServer web;
    web.Serve(common::kIpPagePath, 200, "<IP>192.0.2.1</IP>");
    std::ofstream(folder / "settings.txt") << "SuiteWebHost=" << web.HostPort()
                                           << "\nPrimaryDaytimeServer=127.0.0.1:9\nFallbackDaytimeServer="
                                              "127.0.0.1:9\nIrcNetworkHost=127.0.0.7\n";
    // The panel finds this `wine` first on its PATH.
    const testsupport::ScriptedWine wine(folder / "slow wine", { testsupport::WineAnswer::RealWine(kWineTakes) });
    const fs::path echo = folder / "echo.txt";

    PanelStart start;
    start.program = folder / "app" / "VennickGUI";
    start.environment = {
        { "HARBINET_SETTINGS", (folder / "settings.txt").string() },
        { "XDG_DATA_HOME", (folder / "data").string() },
        { "windir", (folder / "win").string() },
        { "WINEPREFIX", prefix.path().string() },
        { "HARBINET_WINE_BRIDGE", WINE_BRIDGE_PATH },
        { "HARBINET_ECHO_FILE", echo.string() },
    };
    PanelProcess panel(start);
    ASSERT_TRUE(panel.WaitForWindowMs(60'000));
    const auto window = platform::FindWindow(std::nullopt, "Vennick GUI by Tarrow");
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::AnswersPing(*window, 60s)) << "the window does not take input yet";

    ClickStartBot(*window);
    ASSERT_TRUE(testsupport::PollUntil([&] { return !wine.Runs().empty(); }, 60s)) << "Wine was not run";
    // Wine works; the window goes on answering.
    EXPECT_TRUE(testsupport::AnswersPing(*window, kAnswerWithin));
    EXPECT_FALSE(fs::exists(echo)) << "Wine did not take its time";

    const auto bot = testsupport::WaitForEcho(echo, kWineTakes + 60s);
    ASSERT_TRUE(bot) << "the bot did not start";
    EXPECT_TRUE(bot->commandLine.starts_with("Vennick.exe \"")) << bot->commandLine;
    EXPECT_TRUE(fs::equivalent(bot->currentFolder, folder / "app" / "Vennick")) << bot->currentFolder;
    EXPECT_EQ(wine.Runs().size(), 1u);
    EXPECT_TRUE(testsupport::AnswersPing(*window, kAnswerWithin));
    EXPECT_FALSE(panel.Ended());
}

} // namespace
} // namespace botpanel::testing
