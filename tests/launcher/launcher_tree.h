#pragma once

#include "platform/window.h"
#include "tests/support/desktop/viewable.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/x/answers_ping.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace launcher::testing {

// What one start of the stand-in program saw.
struct StartRecord {
    std::filesystem::path program; // the file that ran
    std::filesystem::path cwd;
    long long startMicros = 0;
    std::vector<std::string> argv;
    // The terminal its standard input is; empty when none.
    std::string terminal;
};

// A launcher installation in a temporary folder whose path holds blanks:
// the tool folders with the stand-in program under each tool's name, a game
// folder with a native game stand-in, a folder for the stand-ins' records,
// private places for the registry, the lock file (the runtime and the state
// folder) and the Wine prefix, xterm
// as the terminal and the helper programs the launcher finds beside itself
// once installed (all set in this process's environment, so started
// launchers inherit them).
class LauncherTree {
public:
    LauncherTree();
    ~LauncherTree();
    LauncherTree(const LauncherTree&) = delete;
    LauncherTree& operator=(const LauncherTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The launcher's folder.
    const std::filesystem::path& appDir() const { return appDir_; }
    const std::filesystem::path& gameDir() const { return gameDir_; }
    // Holds a native "notepad" stand-in; put on PATH.
    const std::filesystem::path& toolsOnPath() const { return toolsOnPath_; }

    // The stand-in as the tool at appDir/relative ("Vennick/VennickGUI"):
    // the native name without ".exe", as the install step lays it out.
    void InstallTool(const std::filesystem::path& relative) const;
    // Every tool of the suite, the outside direct-IP tool and the game.
    void InstallAllTools() const;
    // A copy of the real launcher in appDir.
    std::filesystem::path InstallLauncher() const;

    // The records written so far, oldest first.
    std::vector<StartRecord> Records() const;
    // Waits until `count` records exist.
    std::vector<StartRecord> WaitForRecords(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearRecords() const;

private:
    std::filesystem::path root_;
    std::filesystem::path appDir_;
    std::filesystem::path gameDir_;
    std::filesystem::path toolsOnPath_;
    std::filesystem::path records_;
    std::deque<testsupport::ScopedEnv> environment_;
};

// The X window that holds the input focus on the test's display; 0 without
// a display.
unsigned long FocusedWindow();

using testsupport::AnswersPing;

// Moves the pointer to the screen position and clicks the mouse button
// (1 left, 3 right) `clicks` times in a row, through XTest.
void FakeClick(int x, int y, unsigned button, int clicks);
// The window's width and height; none when it is gone.
std::optional<std::pair<int, int>> WindowSize(platform::WindowHandle window);
// A left click at a point of the window (window coordinates).
void ClickInWindow(platform::WindowHandle window, int x, int y);

using testsupport::Viewable;

// The topmost window of that title, of that process when given, once it is
// shown (the toolkit's hidden helper windows may bear the same title); none
// when it does not show within the time.
std::optional<platform::WindowHandle> WaitForWindow(
    const std::string& title, std::optional<int> pid, std::chrono::milliseconds timeout);

} // namespace launcher::testing
