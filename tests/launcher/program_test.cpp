// The real launcher copied into an installed tree whose path holds blanks,
// started as a user starts it, on the test's private X server.
#include "platform/window.h"
#include "tests/launcher/held_wine.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/nobody/planted.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/x/window_close.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kLauncherCaption = "Fifa 07 Harbinet";
// The caption of the launcher's message boxes: the application's name.
constexpr const char* kBoxCaption = "Harbinet07";

class LauncherProgramTest : public ::testing::Test {
protected:
    std::size_t IpRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : web_.Requests())
            count += request.target == "/pafiledb/uploads/launcher/ip.php";
        return count;
    }

    LauncherTree tree_;
    testsupport::LoopbackHttpServer web_;
    testsupport::ScopedSettings settings_ { { { "SuiteWebHost", web_.HostPort() } } };
};

TEST_F(LauncherProgramTest, ASwitchStartsItsToolBeforeTheWindowOpensAndLaterArgumentsAreIgnored)
{
    tree_.InstallAllTools();
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-Quaylet1.5", "-IP" }, { .folder = tree_.root() });
    const auto records = tree_.WaitForRecords(1, 60s);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, tree_.appDir() / "Quaylet" / "Quaylet1.52");
    EXPECT_EQ(records[0].argv,
        (std::vector<std::string> { (tree_.appDir() / "Quaylet" / "Quaylet1.52.exe").string(), "-Harbinet" }));
    EXPECT_TRUE(WaitForWindow(kLauncherCaption, launcher.pid(), 60s));
    EXPECT_EQ(IpRequests(), 0u);
    EXPECT_EQ(tree_.Records().size(), 1u);
}

TEST_F(LauncherProgramTest, ASwitchMessageAppearsBeforeTheMainWindow)
{
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-Vennick" }, { .folder = tree_.root() });
    // The box bears the application's title: the executable's name.
    ASSERT_TRUE(WaitForWindow("Harbinet07", launcher.pid(), 60s)) << "no \"not found!\" box";
    std::this_thread::sleep_for(200ms);
    const auto mainWindow = platform::FindWindow(std::nullopt, kLauncherCaption);
    EXPECT_FALSE(mainWindow && Viewable(*mainWindow)) << "the main window is not shown yet";
}

// The IP page is plain HTTP, so anyone on the way may answer it with a page
// as large as the client takes. Its box still comes at once, from the switch
// before the window and from the button after it, and the window answers
// meanwhile.
TEST_F(LauncherProgramTest, AHugeIpPageGivesItsBoxAtOnceAndTheWindowAnswers)
{
    const std::string marks = "<IP></IP>";
    web_.Serve(
        "/pafiledb/uploads/launcher/ip.php", 200, "<IP>" + std::string(16 * 1024 * 1024 - marks.size(), '7') + "</IP>");
    const fs::path program = tree_.InstallLauncher();

    testsupport::ChildProcess fromSwitch({ program.string(), "-IP" }, { .folder = tree_.root() });
    auto box = WaitForWindow(kBoxCaption, fromSwitch.pid(), 60s);
    ASSERT_TRUE(box) << "no box; ended with " << fromSwitch.WaitForExit(0ms).value_or(-1);
    testsupport::AskToClose(*box);
    const auto window = WaitForWindow(kLauncherCaption, fromSwitch.pid(), 60s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(AnswersPing(*window, 60s));
    fromSwitch.Kill();
    fromSwitch.WaitForExit(60s);

    testsupport::ChildProcess launcher({ program.string() }, { .folder = tree_.root() });
    const auto shown = WaitForWindow(kLauncherCaption, launcher.pid(), 60s);
    ASSERT_TRUE(shown);
    // The "IP" button: 75 x 25 at 168, 24 of the client area (417 x 279),
    // which lies below the menu bar.
    const auto size = WindowSize(*shown);
    ASSERT_TRUE(size);
    const int menuBar = size->second - 279;
    ClickInWindow(*shown, 168 + 37, menuBar + 24 + 12);
    box = WaitForWindow(kBoxCaption, launcher.pid(), 60s);
    ASSERT_TRUE(box) << "no box after the click";
    EXPECT_TRUE(AnswersPing(*shown, 60s)) << "the window does not answer while the box is up";
    EXPECT_EQ(IpRequests(), 2u);
}

// --- The one-instance lock ---

// Another account may have made a lock file, and holds it, under the name
// the launcher's lock would have in the shared /tmp; the session's runtime
// folder may be missing or another account's. None of it keeps the launcher
// from opening its window, and a second launcher still ends silently.
TEST_F(LauncherProgramTest, ALockOfAnotherAccountOrAnUnusableRuntimeFolderStillGivesTheWindow)
{
    const fs::path program = tree_.InstallLauncher();
    const bool made = testsupport::ForEachFormerLockTrap(kLauncherCaption, tree_.root(), [&](const char* place) {
        SCOPED_TRACE(place);
        testsupport::ChildProcess first({ program.string() }, { .folder = tree_.root() });
        EXPECT_TRUE(WaitForWindow(kLauncherCaption, first.pid(), 60s))
            << "no window; ended with " << first.WaitForExit(0ms).value_or(-1);
        testsupport::ChildProcess second({ program.string() }, { .folder = tree_.root() });
        EXPECT_EQ(second.WaitForExit(60s), 0);
        EXPECT_FALSE(first.WaitForExit(0ms)) << "the first launcher runs on";
    });
    EXPECT_TRUE(made);
}

// With no folder of the user's own for the lock (no runtime folder, the
// state folder's place taken by another account), the launcher says why
// in a box and fails once it is closed: never a silent end, no window and no
// switch acted on.
TEST_F(LauncherProgramTest, WithNoFolderForItsLockTheLauncherSaysWhyAndFails)
{
    tree_.InstallAllTools();
    const fs::path program = tree_.InstallLauncher();
    const fs::path shared = testsupport::SharedFolderIn(tree_.root());
    testsupport::PlantedByNobody taken(testsupport::PlantedByNobody::Kind::Folder, shared / "harbinet07");
    ASSERT_TRUE(taken.planted());
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    runtime.Unset();
    testsupport::ScopedEnv state("XDG_STATE_HOME", shared.string());

    testsupport::ChildProcess launcher({ program.string(), "-Quaylet1.5" }, { .folder = tree_.root() });
    const auto box = WaitForWindow(kBoxCaption, launcher.pid(), 60s);
    ASSERT_TRUE(box) << "no box; ended with " << launcher.WaitForExit(0ms).value_or(-1);
    const auto mainWindow = platform::FindWindow(std::nullopt, kLauncherCaption);
    EXPECT_FALSE(mainWindow && Viewable(*mainWindow));
    testsupport::AskToClose(*box);
    EXPECT_EQ(launcher.WaitForExit(60s), 1);
    EXPECT_TRUE(tree_.Records().empty());
}

TEST_F(LauncherProgramTest, ASecondLauncherBringsTheFirstToTheFrontAndEndsWithoutActingOnItsSwitch)
{
    tree_.InstallAllTools();
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess first({ program.string() }, { .folder = tree_.root() });
    const auto window = WaitForWindow(kLauncherCaption, first.pid(), 60s);
    ASSERT_TRUE(window);
    // Something else holds the focus before the second launcher starts.
    testsupport::ChildProcess other({ STANDIN_TOOL_PATH, "--window", "Other" }, { .folder = tree_.root() });
    const auto otherWindow = WaitForWindow("Other", std::nullopt, 5s);
    ASSERT_TRUE(otherWindow);
    platform::BringToFront(*otherWindow);

    for (const char* argument : { "-IP", "-Vennick" }) {
        SCOPED_TRACE(argument);
        testsupport::ChildProcess second({ program.string(), argument }, { .folder = tree_.root() });
        EXPECT_EQ(second.WaitForExit(60s), 0);
        EXPECT_EQ(FocusedWindow(), *window);
        platform::BringToFront(*otherWindow);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(IpRequests(), 0u);
    EXPECT_TRUE(tree_.Records().empty());
    EXPECT_FALSE(first.WaitForExit(0ms)) << "the first launcher runs on";
}

TEST_F(LauncherProgramTest, TwoLaunchersStartedAtTheSameInstantGiveOneWindow)
{
    const fs::path program = tree_.InstallLauncher();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        testsupport::ChildProcess a({ program.string() }, { .folder = tree_.root() });
        testsupport::ChildProcess b({ program.string() }, { .folder = tree_.root() });
        // Whichever ends first; the other must still run a moment later.
        std::optional<int> aEnded;
        std::optional<int> bEnded;
        testsupport::PollUntil(
            [&] {
                aEnded = a.WaitForExit(0ms);
                bEnded = b.WaitForExit(0ms);
                return aEnded || bEnded;
            },
            60s, 10ms);
        std::this_thread::sleep_for(500ms);
        aEnded = a.WaitForExit(0ms);
        bEnded = b.WaitForExit(0ms);
        ASSERT_NE(aEnded.has_value(), bEnded.has_value()) << "exactly one ends";
        EXPECT_EQ(aEnded ? *aEnded : *bEnded, 0);
        const int running = aEnded ? b.pid() : a.pid();
        EXPECT_TRUE(WaitForWindow(kLauncherCaption, running, 60s));
    }
}

TEST_F(LauncherProgramTest, TheRealReducedPatcherStartsFromALauncherFolderWithBlanks)
{
    ASSERT_NE(tree_.appDir().string().find(' '), std::string::npos);
    fs::create_directories(tree_.appDir() / "Quaylet");
    fs::copy_file(QUAYLET_111_PATH, tree_.appDir() / "Quaylet" / "Quaylet1.11");
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-Quaylet1.1" }, { .folder = tree_.root() });
    // The reduced edition opens its window only when its first argument is
    // exactly the launcher's switch.
    const auto window = WaitForWindow("Quaylet by Tarrow 1.11", std::nullopt, 60s);
    ASSERT_TRUE(window);
    const auto pid = platform::WindowProcessId(*window);
    ASSERT_TRUE(pid);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*pid) + "/cwd"), tree_.appDir() / "Quaylet");
    ::kill(*pid, SIGKILL);
}

TEST_F(LauncherProgramTest, WithoutATrayHostTheLauncherStillStarts)
{
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string() }, { .folder = tree_.root() });
    EXPECT_TRUE(WaitForWindow(kLauncherCaption, launcher.pid(), 60s));
    EXPECT_FALSE(launcher.WaitForExit(0ms));
}

// The toolkit takes its own options out of the command line it is given;
// the switch is still the first argument the user wrote.
TEST_F(LauncherProgramTest, AToolkitOptionFirstIsTheFirstArgumentAndNoSwitch)
{
    tree_.InstallAllTools();
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-reverse", "-Quaylet1.5" }, { .folder = tree_.root() });
    EXPECT_TRUE(WaitForWindow(kLauncherCaption, launcher.pid(), 60s));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(tree_.Records().empty()) << "only the first argument is a switch";
}

// Where the kernel or a container refuses pidfd_open, the end of the Wine
// bridge cannot be watched; a Windows start from a switch still leaves the
// window to open and to answer while Wine holds the bridge, and the answer
// is taken once it comes.
TEST_F(LauncherProgramTest, WithPidfdOpenRefusedAWindowsStartLeavesTheWindowAnswering)
{
    tree_.InstallAllTools();
    // The direct-IP tool as a Windows program (no readme: no Notepad first).
    fs::remove(tree_.appDir() / "Tamberlo" / "Tamberlo");
    std::ofstream(tree_.appDir() / "Tamberlo" / "Tamberlo.exe") << "MZ a Windows program";
    const fs::path program = tree_.InstallLauncher();
    HeldWine wine(tree_.root() / "held wine");

    for (const char* refusal : { "ENOSYS", "EPERM" }) {
        SCOPED_TRACE(refusal);
        testsupport::ChildProcess launcher(
            { WITHOUT_PIDFD_PATH, refusal, program.string(), "-DirectIP" }, { .folder = tree_.root() });
        std::optional<int> bridge;
        ASSERT_TRUE(testsupport::PollUntil([&] { return (bridge = wine.TakeStarted()).has_value(); }, 60s))
            << "the bridge did not start";
        const auto window = WaitForWindow(kLauncherCaption, launcher.pid(), 60s);
        ASSERT_TRUE(window) << "the window waits for the bridge";
        EXPECT_TRUE(AnswersPing(*window, 60s));
        EXPECT_FALSE(Gone(*bridge)) << "the bridge was ended";

        ASSERT_TRUE(wine.Release("started"));
        EXPECT_TRUE(testsupport::PollUntil([&] { return Gone(*bridge); }, 60s)) << "the answer was not taken";
        EXPECT_TRUE(AnswersPing(*window, 60s));
        EXPECT_FALSE(launcher.WaitForExit(0ms));
    }
}

} // namespace
} // namespace launcher::testing
