// The real recorder started by the real launcher in an installed tree: it
// runs in a terminal window of its own (a real xterm on the test's private
// X server), shows its prompts there and takes the answers typed into it.
#include "platform/window.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <signal.h>

// After the test framework: X's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The running processes of that executable.
std::vector<int> ProcessesOf(const fs::path& executable)
{
    std::vector<int> ids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (name.find_first_not_of("0123456789") == std::string::npos
            && fs::read_symlink(entry.path() / "exe", error) == executable)
            ids.push_back(std::stoi(name));
    }
    return ids;
}

// Types lower-case letters, digits and line ends into the window, as keys
// pressed on the keyboard (xterm ignores sent key events).
void TypeInto(platform::WindowHandle window, const std::string& text)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    for (const char c : text) {
        const KeySym symbol = c == '\n' ? XK_Return : static_cast<KeySym>(c);
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

class RecorderTerminalTest : public ::testing::Test {
protected:
    // Waits until the terminal's log holds the text; the log as it stands.
    std::string WaitForLog(const std::string& text) const
    {
        std::string log;
        testsupport::PollUntil(
            [&] {
                log = ReadAll(log_);
                return log.find(text) != std::string::npos;
            },
            20s);
        return log;
    }

    LauncherTree tree_;
    testsupport::LoopbackHttpServer web_;
    testsupport::ScopedSettings settings_ { { { "SuiteWebHost", web_.HostPort() } } };
    // xterm writes what it shows into a log, set through its X resources.
    fs::path log_ = tree_.root() / "terminal.log";
    fs::path resources_ = tree_.root() / "xterm resources";
    testsupport::ScopedEnv xenvironment_ { "XENVIRONMENT", resources_.string() };
};

TEST_F(RecorderTerminalTest, TheRecorderShowsItsPromptsInATerminalWindowAndTakesTheAnswersTypedThere)
{
    std::ofstream(resources_) << "XTerm*logging: true\nXTerm*logFile: " << log_.string() << "\n";
    const fs::path folder = tree_.appDir() / "Reelwick";
    fs::create_directories(folder);
    fs::copy_file(RECORDER_PATH, folder / "ReelwickRecorder");
    const fs::path program = tree_.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-ReelwickRecorder" }, { .folder = tree_.root() });

    // The window is titled with the program's path, as a console window.
    const auto window = WaitForWindow((folder / "ReelwickRecorder.exe").string(), std::nullopt, 20s);
    ASSERT_TRUE(window) << "no terminal window";
    const std::optional<int> terminal = platform::WindowProcessId(*window);
    ASSERT_TRUE(terminal);

    const std::pair<const char*, const char*> dialogue[] = {
        { "Enter filename: ", "firstmatch\n" },
        { "Enter hostname: ", "anna\n" },
        { "Enter Clientname: ", "ben\n" },
    };
    for (const auto& [prompt, answer] : dialogue) {
        SCOPED_TRACE(prompt);
        ASSERT_NE(WaitForLog(prompt).find(prompt), std::string::npos);
        TypeInto(*window, answer);
    }
    EXPECT_NE(WaitForLog("firstmatch.f07d").find("Reelwick successfully started."), std::string::npos);

    // The demo is in the recorder's folder, with the names typed.
    const fs::path demo = folder / "firstmatch.f07d";
    std::string content;
    testsupport::PollUntil(
        [&] {
            content = ReadAll(demo);
            return content.find("ben") != std::string::npos;
        },
        10s);
    EXPECT_NE(content.find("anna"), std::string::npos);
    EXPECT_NE(content.find("ben"), std::string::npos);

    // It runs in its folder; closing its window ends it.
    const std::vector<int> recorders = ProcessesOf(folder / "ReelwickRecorder");
    ASSERT_EQ(recorders.size(), 1u);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(recorders[0]) + "/cwd"), folder);
    ::kill(*terminal, SIGTERM);
    EXPECT_TRUE(testsupport::PollUntil([&] { return ProcessesOf(folder / "ReelwickRecorder").empty(); }, 10s));
}

} // namespace
} // namespace launcher::testing
