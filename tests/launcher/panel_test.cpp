// The real bot control panel started from the real launcher in an installed
// tree: its window comes up, and a later "Launch Vennick" brings that window
// to the front instead of starting a second panel.
#include "platform/window.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/process/child_process.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <gtest/gtest.h>

#include <optional>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPanelCaption = "Vennick GUI by Tarrow";

// The processes running that very file.
std::vector<int> ProcessesOf(const fs::path& program)
{
    std::vector<int> pids;
    // Entries that are not processes have no exe link, and other accounts' links cannot be read.
    // Both give an error and are skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        // read_symlink with an error code reports failure instead of throwing. The comparison
        // matches only processes running this exact file, not other copies of the panel.
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == program)
            pids.push_back(std::stoi(entry.path().filename().string()));
    }
    return pids;
}

TEST(RealPanel, StartedFromTheLauncherItComesUpAndALaterLaunchBringsItToTheFront)
{
    LauncherTree tree;
    testsupport::LoopbackHttpServer web;
    testsupport::ScopedSettings settings { { { "SuiteWebHost", web.HostPort() } } };
    const fs::path panel = tree.appDir() / "Vennick" / "VennickGUI";
    fs::create_directories(panel.parent_path() / "Vennick");
    fs::copy_file(VENNICKGUI_PATH, panel);
    const fs::path launcher = tree.InstallLauncher();

    std::optional<int> panelPid;
    {
        testsupport::ChildProcess first({ launcher.string(), "-Vennick" });
        const auto window = WaitForWindow(kPanelCaption, std::nullopt, 60s);
        ASSERT_TRUE(window) << "the panel's window did not come up";
        panelPid = platform::WindowProcessId(*window);
        ASSERT_TRUE(panelPid);
        // The panel must run the copied file, with its own tool folder as the working directory.
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*panelPid) + "/exe"), panel);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*panelPid) + "/cwd"), tree.appDir() / "Vennick");
    }
    // Another window takes the front, so the later focus check shows that the second launch moved
    // the focus back to the panel.
    testsupport::ChildProcess other({ STANDIN_TOOL_PATH, "--window", "Other" });
    const auto otherWindow = WaitForWindow("Other", std::nullopt, 5s);
    ASSERT_TRUE(otherWindow);
    platform::BringToFront(*otherWindow);

    testsupport::ChildProcess second({ launcher.string(), "-Vennick" });
    EXPECT_TRUE(WaitForWindow("Fifa 07 Harbinet", std::nullopt, 10s));
    const auto panelWindow = platform::FindWindow(std::nullopt, kPanelCaption);
    ASSERT_TRUE(panelWindow);
    EXPECT_EQ(FocusedWindow(), *panelWindow);
    // Exactly one process runs the panel file and it is the first panel, so the second launch
    // started no new one.
    EXPECT_EQ(ProcessesOf(panel), std::vector<int> { *panelPid }) << "no second panel";
    ::kill(*panelPid, SIGKILL);
}

} // namespace
} // namespace launcher::testing
