// The real programs, started as the launcher starts them, on the test's
// private X server.
#include "common/game_memory_map.h"
#include "tests/support/files/folder_names.h"
#include "platform/codec.h"
#include "platform/version_resource.h"
#include "platform/window.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/nobody/as_nobody.h"
#include "tests/support/process/child_process.h"
#include "zip_readers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
    Program(const std::string& path, const std::vector<std::string>& args, const std::filesystem::path& folder = {})
        : ChildProcess(Arguments(path, args), { .folder = folder })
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

// A left click on "Install Patch" of the patcher's window, as a user's: the
// button lies at (228, 234), 84 by 25, in the 287 rows below the menu bar.
void ClickInstallPatch(platform::WindowHandle window)
{
    Display* display = ::XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWindowAttributes attributes {};
    ::XGetWindowAttributes(display, window, &attributes);
    const int menuBar = attributes.height - 287;
    const int x = 228 + 42;
    const int y = menuBar + 234 + 12;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    ::XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    ::XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    ::XTestFakeButtonEvent(display, 1, True, 10);
    ::XTestFakeButtonEvent(display, 1, False, 10);
    ::XSync(display, False);
    ::XCloseDisplay(display);
}

// The full edition run by a user from the install (the user's folder, root's
// memory gate at its top), holding no capability: "Install Patch" sets the
// game speed of the game of its own user and group that the system does not
// let it open itself (where only a tracer may).
TEST(FullEditionStart, PatchesTheGameThroughTheMemoryGate)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "harbinet-patcher-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::permissions(folder, fs::perms(0755));
    fs::create_directory(folder / "Quaylet");
    const fs::path copy = folder / "Quaylet" / "Quaylet1.52";
    fs::copy_file(QUAYLET_152_PATH, copy);
    fs::permissions(copy, fs::perms(0755));
    ASSERT_EQ(::chown((folder / "Quaylet").c_str(), 65534, 65534), 0);
    ASSERT_EQ(
        std::system(("bash '" INSTALL_GATE_SCRIPT "' '" + folder.string() + "' < '" MEMORY_GATE_PATH "'").c_str()), 0);

    namespace memory = common::game_memory;
    testsupport::GameStandInOptions options;
    options.asNobody = true;
    testsupport::GameStandIn game(options);
    game.Apply({ { memory::kStadium, 0 }, { memory::kGameSpeed, 0 }, { memory::kDifficulty, 0 } });
    {
        std::vector<std::string> command = testsupport::AsNobodyNeedingTheGate();
        command.push_back(copy.string());
        Program program(command.front(), { command.begin() + 1, command.end() });
        ASSERT_TRUE(program.started());
        const auto window = WaitForWindow(program, "Quaylet by Tarrow 1.52", 15s);
        ASSERT_TRUE(window);
        // "Install Patch"; a click that comes before the window takes input
        // is given again.
        bool patched = false;
        for (int attempt = 0; attempt < 10 && !patched; ++attempt) {
            ClickInstallPatch(*window);
            const auto deadline = std::chrono::steady_clock::now() + 2s;
            while (!(patched = game.GetInt(memory::kGameSpeed) == 2) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(patched);
    }
    fs::remove_all(folder);
}

// What a window manager sends when the user closes a window.
void AskToClose(platform::WindowHandle window)
{
    Display* display = ::XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = ::XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(::XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    ::XSendEvent(display, window, False, NoEventMask, &event);
    ::XCloseDisplay(display);
}

// The list files of a report that an earlier run could not pack, beside the
// full edition, which the launcher starts there and the user closes at once:
// nothing of that report is deleted; the start packs it.
TEST(FullEditionStart, ReportLeftBesideItIsPackedNotDeleted)
{
    namespace fs = std::filesystem;
    testsupport::ScratchFolder scratch;
    const fs::path folder = scratch.path() / "Quaylet";
    fs::create_directory(folder);
    fs::copy_file(QUAYLET_152_PATH, folder / "Quaylet1.52");
    const std::vector<std::pair<std::string, std::string>> files {
        { "match.lst",
            platform::codec::Base64Encode("Systemtime: 15.04.2007 01:51:43") + "\r\n"
                + platform::codec::Base64Encode("Internettime: 07-04-14 23:51:40") + "\r\n" },
        { "processes.lst", platform::codec::Base64Encode("Fifa07.exe") + "\r\n" },
        { "processes1.lst", "\r\n" },
        { "processes2.lst", "" },
    };
    for (const auto& [name, content] : files)
        scratch.Write("Quaylet/" + name, content);

    // No session bus: the program then keeps nothing of one when it ends.
    const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    Program program((folder / "Quaylet1.52").string(), { "-Harbinet" }, folder);
    ASSERT_TRUE(program.started());
    const auto window = WaitForWindow(program, "Quaylet by Tarrow 1.52", 15s);
    ASSERT_TRUE(window);
    AskToClose(*window);
    EXPECT_EQ(program.WaitForExit(15s), 0);

    EXPECT_EQ(
        testsupport::FolderNames(folder), (std::vector<std::string> { "15.04.2007_01.51.43.lps", "Quaylet1.52" }));
    const auto entries = testsupport::ReadZipWithPython(folder / "15.04.2007_01.51.43.lps");
    ASSERT_TRUE(entries) << "the report is gone";
    ASSERT_EQ(entries->size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ((*entries)[i].name, files[i].first);
        EXPECT_EQ((*entries)[i].content, files[i].second) << files[i].first;
    }
}

TEST(EditionVersions, EachProgramCarriesItsFileVersion)
{
    EXPECT_EQ(platform::ReadFileVersion(QUAYLET_152_PATH), (platform::FileVersion { 1, 5, 2, 0 }));
    EXPECT_EQ(platform::ReadFileVersion(QUAYLET_111_PATH), (platform::FileVersion { 1, 1, 1, 0 }));
}

} // namespace
