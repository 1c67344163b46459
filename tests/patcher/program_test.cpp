// The real programs, started as the launcher starts them, on the test's
// private X server.
#include "platform/version_resource.h"
#include "platform/window.h"
#include "tests/support/process/child_process.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A program started without a shell on the test's X server; killed when the
// test ends.
class Program : public testsupport::ChildProcess {
public:
    Program(const std::string& path, const std::vector<std::string>& args)
        : ChildProcess(Arguments(path, args))
    {
    }

private:
    static std::vector<std::string> Arguments(const std::string& path, const std::vector<std::string>& args)
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<std::string> argv { path };
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
};

// The program's own window with that title, by the window lookup that the
// launcher uses.
std::optional<platform::WindowHandle> WaitForWindow(
    const Program& program, const std::string& title, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto window = platform::FindWindow(std::nullopt, title);
        if (window && platform::WindowProcessId(*window) == program.pid())
            return window;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// Counts the windows that any client maps on the private X server from its
// creation on.
class MappedWindows {
public:
    MappedWindows()
        : display_(::XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        ::XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        ::XSync(display_, False);
    }
    ~MappedWindows()
    {
        if (display_)
            ::XCloseDisplay(display_);
    }
    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;

    bool open() const { return display_ != nullptr; }

    int Count()
    {
        ::XSync(display_, False);
        while (::XPending(display_) > 0) {
            XEvent event;
            ::XNextEvent(display_, &event);
            if (event.type == MapNotify)
                ++mapped_;
        }
        return mapped_;
    }

private:
    Display* display_;
    int mapped_ = 0;
};

TEST(ReducedEditionStart, WithoutTheLauncherSwitchItEndsAtOnceAndShowsNothing)
{
    // The check itself sees a window that is shown.
    {
        MappedWindows mapped;
        ASSERT_TRUE(mapped.open());
        Program shown(QUAYLET_111_PATH, { "-Harbinet" });
        ASSERT_TRUE(shown.started());
        ASSERT_TRUE(WaitForWindow(shown, "Quaylet by Tarrow 1.11", 15s));
        // The lookup finds the window once it has its title, which may be
        // just before the program maps it.
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (mapped.Count() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_GT(mapped.Count(), 0);
    }

    const std::vector<std::vector<std::string>> starts = {
        {},
        { "-harbinet" },
        { "-Harbinetx" },
        { "x", "-Harbinet" },
        { "" },
    };
    for (const auto& args : starts) {
        SCOPED_TRACE(args.empty() ? "no argument" : "first argument \"" + args[0] + "\"");
        MappedWindows mapped;
        ASSERT_TRUE(mapped.open());
        Program program(QUAYLET_111_PATH, args);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.WaitForExit(3s), 0);
        EXPECT_EQ(mapped.Count(), 0) << "no window was shown while it ran";
    }
}

TEST(ReducedEditionStart, WithTheLauncherSwitchItOpensItsWindow)
{
    Program program(QUAYLET_111_PATH, { "-Harbinet", "-more", "args" });
    ASSERT_TRUE(program.started());
    const auto window = WaitForWindow(program, "Quaylet by Tarrow 1.11", 15s);
    EXPECT_TRUE(window);
    EXPECT_FALSE(program.WaitForExit(0ms)) << "still running";
}

TEST(FullEditionStart, OpensItsWindowWhateverTheArguments)
{
    for (const std::vector<std::string>& args : { std::vector<std::string> {}, std::vector<std::string> { "-x" } }) {
        Program program(QUAYLET_152_PATH, args);
        ASSERT_TRUE(program.started());
        EXPECT_TRUE(WaitForWindow(program, "Quaylet by Tarrow 1.52", 15s));
        EXPECT_FALSE(program.WaitForExit(0ms)) << "still running";
    }
}

TEST(EditionVersions, EachProgramCarriesItsFileVersion)
{
    EXPECT_EQ(platform::ReadFileVersion(QUAYLET_152_PATH), (platform::FileVersion { 1, 5, 2, 0 }));
    EXPECT_EQ(platform::ReadFileVersion(QUAYLET_111_PATH), (platform::FileVersion { 1, 1, 1, 0 }));
}

} // namespace
