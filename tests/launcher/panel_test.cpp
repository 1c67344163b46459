// The real bot control panel started from the real launcher in an installed
// tree: its window comes up, and a later "Launch Vennick" brings that window
// to the front instead of starting a second panel.
#include "platform/window.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>
#include <thread>

extern char** environ;

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPanelCaption = "Vennick GUI by Tarrow";

class Process {
public:
    Process(const fs::path& program, std::vector<std::string> args)
    {
        std::vector<std::string> argv { program.string() };
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, raw.data(), environ) != 0)
            pid_ = -1;
    }
    ~Process() { Kill(); }
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    int pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::optional<platform::WindowHandle> WaitForShownWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto window = platform::FindWindow(std::nullopt, title);
        if (window && Viewable(*window))
            return window;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// The processes running that very file.
std::vector<int> ProcessesOf(const fs::path& program)
{
    std::vector<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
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
        Process first(launcher, { "-Vennick" });
        const auto window = WaitForShownWindow(kPanelCaption, 20s);
        ASSERT_TRUE(window) << "the panel's window did not come up";
        panelPid = platform::WindowProcessId(*window);
        ASSERT_TRUE(panelPid);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*panelPid) + "/exe"), panel);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*panelPid) + "/cwd"), tree.appDir() / "Vennick");
    }
    Process other(STANDIN_TOOL_PATH, { "--window", "Other" });
    const auto otherWindow = WaitForShownWindow("Other", 5s);
    ASSERT_TRUE(otherWindow);
    platform::BringToFront(*otherWindow);

    Process second(launcher, { "-Vennick" });
    EXPECT_TRUE(WaitForShownWindow("Fifa 07 Harbinet", 10s));
    const auto panelWindow = platform::FindWindow(std::nullopt, kPanelCaption);
    ASSERT_TRUE(panelWindow);
    EXPECT_EQ(FocusedWindow(), *panelWindow);
    EXPECT_EQ(ProcessesOf(panel), std::vector<int> { *panelPid }) << "no second panel";
    ::kill(*panelPid, SIGKILL);
}

} // namespace
} // namespace launcher::testing
