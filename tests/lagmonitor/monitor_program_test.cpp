// The program Pingrove itself on the test's private X server, with a window
// manager and, for the tray, a tray host: one instance per executable, and
// minimising to the tray.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lagmonitor/rules/consent.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support/desktop/tray_host.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/nobody/planted.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/servers/time_server.h"
#include "tests/support/x/window_manager.h"
#include "tests/support/x/window_ping.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kCaption = "Pingrove - Version: 1.8 - International";

using testsupport::PollUntil;

// The monitor's main window, found as the launcher finds it, when it belongs
// to that process.
std::optional<platform::WindowHandle> MonitorWindow(int pid)
{
    const auto window = platform::FindWindow(std::nullopt, kCaption);
    if (window && platform::WindowProcessId(*window) == pid)
        return window;
    return std::nullopt;
}

// Windows of other programs may go while the test looks at them (a box that
// closes, the window manager's frames): an error about one is no reason to
// end the test.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// A connection of the test's own to the X server, for what a user does.
class Desktop {
public:
    Desktop()
        : display_(XOpenDisplay(nullptr))
    {
        XSetErrorHandler(IgnoreXError);
        // A key held while a paste waits for the clipboard must not repeat.
        if (display_)
            XAutoRepeatOff(display_);
    }
    ~Desktop()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return display_ != nullptr; }

    // The minimise button of the window's frame.
    void Minimise(platform::WindowHandle window)
    {
        XIconifyWindow(display_, window, DefaultScreen(display_));
        XFlush(display_);
    }

    // The viewable windows of that process with the monitor's caption.
    std::vector<Window> CaptionWindowsOf(int pid) { return TitledWindowsOf(pid, kCaption); }

    // The viewable windows of that process with that title.
    std::vector<Window> TitledWindowsOf(int pid, const std::string& title)
    {
        std::vector<Window> found;
        CollectByPid(DefaultRootWindow(display_), pid, found);
        std::erase_if(found, [&](Window window) {
            char* name = nullptr;
            const bool same = XFetchName(display_, window, &name) && name && name == title;
            if (name)
                XFree(name);
            return !same;
        });
        return found;
    }

    // A key pressed and released on the window that has the focus.
    void Press(const char* keyName)
    {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keyName));
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, 10);
        XFlush(display_);
    }

    // Keys pressed together and released in the reverse order ("Control_L", "v").
    void Chord(const std::vector<const char*>& keyNames)
    {
        for (const char* name : keyNames)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(name)), True, 10);
        for (auto name = keyNames.rbegin(); name != keyNames.rend(); ++name)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(*name)), False, 10);
        XFlush(display_);
    }

    // A click with the button at a point of the window (window coordinates).
    void ClickAt(Window window, int x, int y, unsigned button)
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, 10);
        XTestFakeButtonEvent(display_, button, False, 10);
        XFlush(display_);
    }

    // True while the keyboard's focus is on the window or one of its own.
    bool HasFocus(Window window)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        while (focus != 0 && focus != PointerRoot && focus != window) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent == root ? 0 : parent;
        }
        return focus == window;
    }

    // The windows of that process below the tray host's window (the icons it holds).
    std::vector<Window> TrayIconsOf(int pid)
    {
        std::vector<Window> icons;
        const Window host = FindByClass(DefaultRootWindow(display_), "panel", "trayer");
        if (host != 0)
            CollectByPid(host, pid, icons);
        return icons;
    }

    // A click with the button on the middle of the window.
    void Click(Window window, unsigned button)
    {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return;
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(
            display_, window, DefaultRootWindow(display_), attributes.width / 2, attributes.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, 10);
        XFlush(display_);
    }

    // True when the window's program answers a window manager's ping
    // (_NET_WM_PING) within the time: its event loop runs.
    bool AnswersPing(Window window, std::chrono::milliseconds within)
    {
        const Window root = DefaultRootWindow(display_);
        // The answer goes to the root window, to those that watch its children.
        XSelectInput(display_, root, StructureNotifyMask | SubstructureNotifyMask);
        XSync(display_, True);
        const bool answered = testsupport::PingAnswered(display_, window, within);
        XSelectInput(display_, root, NoEventMask);
        XSync(display_, True);
        return answered;
    }

private:
    // The first window below parent whose WM_CLASS is that name and class.
    Window FindByClass(Window parent, const std::string& name, const std::string& windowClass)
    {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XClassHint hint {};
            if (XGetClassHint(display_, children[i], &hint)) {
                if (hint.res_name && hint.res_class && name == hint.res_name && windowClass == hint.res_class)
                    found = children[i];
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            if (found == 0)
                found = FindByClass(children[i], name, windowClass);
        }
        if (children)
            XFree(children);
        return found;
    }

    std::optional<int> PidOf(Window window)
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::optional<int> pid;
        if (XGetWindowProperty(
                display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32)
            pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    void CollectByPid(Window parent, int pid, std::vector<Window>& found)
    {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (PidOf(children[i]) == pid && XGetWindowAttributes(display_, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found.push_back(children[i]);
            else
                CollectByPid(children[i], pid, found);
        }
        if (children)
            XFree(children);
    }

    Display* display_;
};

// Everything the program reaches points at loopback servers and a folder of
// the test's own; copies of the executable lie in two folders of it.
class MonitorProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : { "a", "b", "run", "windows", "registry" })
            fs::create_directories(folder_ / sub);
        ::chmod((folder_ / "run").c_str(), 0700);
        for (const char* sub : { "a", "b" })
            fs::copy_file(PINGROVE_PATH, folder_ / sub / "Pingrove");
        Set("XDG_RUNTIME_DIR", (folder_ / "run").string());
        Set("XDG_STATE_HOME", (folder_ / "state").string());
        Set("windir", (folder_ / "windows").string());
        Set("HARBINET_REGISTRY_DIR", (folder_ / "registry").string());
        Set("QT_QPA_PLATFORM", "xcb");
        // No session bus: the toolkit would otherwise start one for the test's
        // display and leave it behind.
        Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_ / "run" / "no-bus").string());
        ASSERT_TRUE(lagmonitor::RecordConsent(true));

        timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", 1'176'666'666);
        web_ = std::make_unique<testsupport::LoopbackHttpServer>();
        web_->Serve("/gfx/media/pingrove/version.txt", 200, "Version: 1.8\nhttp://127.0.0.9:1/Pingrove.zip");
        web_->Serve("/ip", 200, "<html><body>Your IP: 127.0.0.5</body></html>");
        std::vector<std::pair<std::string, std::string>> settings {
            { "MonitorMediaHost", web_->HostPort() },
            { "IpCheckPageUrl", web_->Url("/ip") },
            { "MonitorLeagueSite", "http://127.0.0.9:1" },
            { "PingTargetHost", "127.0.0.1" },
        };
        // Every time server on loopback: no public name is ever looked up.
        for (int i = 1; i <= 11; ++i)
            settings.emplace_back("MonitorTimeServer" + std::to_string(i), timeServer_->HostPort());
        settings_ = std::make_unique<testsupport::ScopedSettings>(settings);
        ASSERT_TRUE(desktop_.ok());
    }

    void TearDown() override
    {
        trayHost_.reset();
        windowManager_.reset();
        settings_.reset();
    }

    static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

    // True once the update check (one second after start-up) asked for the version file.
    bool UpdateCheckDone() const
    {
        for (const auto& request : web_->Requests())
            if (request.target == "/gfx/media/pingrove/version.txt")
                return true;
        return false;
    }

    std::string Copy(const char* sub) const { return (folder_ / sub / "Pingrove").string(); }

    // Presses Escape, which answers the box that has the focus, until the
    // program ends (pressed again while its box may not have the focus
    // yet); its exit code, none when it runs on.
    std::optional<int> EscapeUntilItEnds(testsupport::ChildProcess& program)
    {
        std::optional<int> exitCode;
        for (int attempt = 0; attempt < 60 && !exitCode; ++attempt) {
            desktop_.Press("Escape");
            exitCode = program.WaitForExit(500ms);
        }
        return exitCode;
    }

    // A window manager that already takes on new windows, and with tray a
    // tray host, on the test's display.
    void StartDesktop(bool tray)
    {
        windowManager_ = std::make_unique<testsupport::WindowManager>();
        if (tray) {
            trayHost_ = std::make_unique<testsupport::TrayHost>();
            ASSERT_TRUE(trayHost_->WaitUntilReady(30s));
        }
    }

    // Waits until the window manager shows the window, then minimises it as
    // a user would (asked again while the manager has not taken it yet).
    void MinimiseWhenShown(int pid, platform::WindowHandle window, const std::function<bool()>& minimised)
    {
        ASSERT_TRUE(PollUntil([&] { return !desktop_.CaptionWindowsOf(pid).empty(); }, 30s));
        for (int attempt = 0; attempt < 30; ++attempt) {
            desktop_.Minimise(window);
            if (PollUntil(minimised, 1s))
                return;
        }
        FAIL() << "the window was not minimised";
    }

    testsupport::ScratchFolder scratch_;
    const fs::path folder_ = scratch_.path();
    std::unique_ptr<testsupport::TimeServer> timeServer_;
    std::unique_ptr<testsupport::LoopbackHttpServer> web_;
    std::unique_ptr<testsupport::ScopedSettings> settings_;
    std::unique_ptr<testsupport::WindowManager> windowManager_;
    std::unique_ptr<testsupport::TrayHost> trayHost_;
    Desktop desktop_;
};

TEST_F(MonitorProgramTest, ASecondStartRestoresTheFirstAndEndsWithZero)
{
    StartDesktop(false);
    testsupport::ChildProcess first({ Copy("a") });
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(PollUntil([&] { return (window = MonitorWindow(first.pid())).has_value(); }, 30s));

    // Without a tray host, minimising leaves the window minimised as usual.
    ASSERT_NO_FATAL_FAILURE(MinimiseWhenShown(first.pid(), *window, [&] { return platform::IsIconic(*window); }));

    testsupport::ChildProcess second({ Copy("a") });
    EXPECT_EQ(second.WaitForExit(30s), 0);
    EXPECT_TRUE(PollUntil([&] { return !platform::IsIconic(*window); }, 30s));
    EXPECT_FALSE(first.WaitForExit(200ms));
}

TEST_F(MonitorProgramTest, ACopyInAnotherFolderRunsOnItsOwn)
{
    StartDesktop(false);
    testsupport::ChildProcess first({ Copy("a") });
    ASSERT_TRUE(PollUntil([&] { return MonitorWindow(first.pid()).has_value(); }, 30s));
    testsupport::ChildProcess copy({ Copy("b") });
    EXPECT_TRUE(PollUntil([&] { return !desktop_.CaptionWindowsOf(copy.pid()).empty(); }, 30s));
    EXPECT_FALSE(copy.WaitForExit(0ms));
    EXPECT_FALSE(first.WaitForExit(0ms));
}

TEST_F(MonitorProgramTest, MinimisingGoesToTheTrayAndALeftClickBringsItBack)
{
    StartDesktop(true);
    testsupport::ChildProcess monitor({ Copy("a") });
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(PollUntil([&] { return (window = MonitorWindow(monitor.pid())).has_value(); }, 30s));
    // The update check has run (one second after start-up) before the minimise.
    ASSERT_TRUE(PollUntil([&] { return UpdateCheckDone(); }, 30s));
    EXPECT_TRUE(desktop_.TrayIconsOf(monitor.pid()).empty());

    std::vector<Window> icons;
    ASSERT_NO_FATAL_FAILURE(MinimiseWhenShown(
        monitor.pid(), *window, [&] { return !(icons = desktop_.TrayIconsOf(monitor.pid())).empty(); }));
    EXPECT_TRUE(desktop_.CaptionWindowsOf(monitor.pid()).empty());
    EXPECT_EQ(icons.size(), 1u);

    // A right click does nothing; a left click shows the window and removes the icon.
    desktop_.Click(icons.front(), 3);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(desktop_.CaptionWindowsOf(monitor.pid()).empty());
    desktop_.Click(icons.front(), 1);
    EXPECT_TRUE(PollUntil([&] { return !desktop_.CaptionWindowsOf(monitor.pid()).empty(); }, 30s));
    EXPECT_TRUE(PollUntil([&] { return desktop_.TrayIconsOf(monitor.pid()).empty(); }, 30s));
}

TEST_F(MonitorProgramTest, ADeclinedNoticeEndsTheProgramWithoutItsWindow)
{
    StartDesktop(false);
    fs::remove_all(folder_ / "registry");
    testsupport::ChildProcess monitor({ Copy("a") });
    std::vector<Window> notice;
    ASSERT_TRUE(PollUntil(
        [&] {
            return !(
                notice = desktop_.TitledWindowsOf(monitor.pid(), "Pingrove - Important Notice - License Agreement"))
                        .empty();
        },
        30s));
    EXPECT_TRUE(desktop_.CaptionWindowsOf(monitor.pid()).empty());
    // The notice's "No".
    EXPECT_EQ(EscapeUntilItEnds(monitor), 0);
    EXPECT_EQ(lagmonitor::ConsentGiven(), false);
    const auto value = platform::registry::Key::Open(platform::registry::Hive::LocalMachine, lagmonitor::kConsentKey)
                           ->ReadString(lagmonitor::kConsentValue);
    EXPECT_EQ(value, "Declined");
}

// Another account may have made a lock file, and holds it, under the name
// the monitor's lock would have in the shared /tmp; the session's runtime
// folder may be missing or another account's. None of it keeps the monitor
// from opening its window, and a second start of the same executable still
// ends silently with 0.
TEST_F(MonitorProgramTest, ALockOfAnotherAccountOrAnUnusableRuntimeFolderStillGivesTheWindow)
{
    StartDesktop(false);
    const std::string lockName = platform::InstanceLock::NameForExecutable(Copy("a"));
    const bool made = testsupport::ForEachFormerLockTrap(lockName, folder_, [&](const char* place) {
        SCOPED_TRACE(place);
        testsupport::ChildProcess first({ Copy("a") });
        EXPECT_TRUE(PollUntil([&] { return MonitorWindow(first.pid()).has_value(); }, 30s))
            << "no window; ended with " << first.WaitForExit(0ms).value_or(-1);
        testsupport::ChildProcess second({ Copy("a") });
        EXPECT_EQ(second.WaitForExit(30s), 0);
        EXPECT_FALSE(first.WaitForExit(0ms)) << "the first monitor runs on";
    });
    EXPECT_TRUE(made);
}

// With no folder of the user's own for the lock (no runtime folder, the
// state folder's place taken by another account), the monitor does not
// run: two monitors would share one temporary log. It says why in a box and
// fails once the box is closed, never ending unseen.
TEST_F(MonitorProgramTest, WithNoFolderForItsLockTheMonitorSaysWhyAndFails)
{
    StartDesktop(false);
    const fs::path shared = testsupport::SharedFolderIn(folder_);
    testsupport::PlantedByNobody taken(testsupport::PlantedByNobody::Kind::Folder, shared / "harbinet07");
    ASSERT_TRUE(taken.planted());
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    runtime.Unset();
    testsupport::ScopedEnv state("XDG_STATE_HOME", shared.string());

    testsupport::ChildProcess monitor({ Copy("a") });
    ASSERT_TRUE(PollUntil([&] { return !desktop_.TitledWindowsOf(monitor.pid(), "Pingrove").empty(); }, 30s))
        << "no box; ended with " << monitor.WaitForExit(0ms).value_or(-1);
    EXPECT_TRUE(desktop_.CaptionWindowsOf(monitor.pid()).empty());
    // The box's OK.
    EXPECT_EQ(EscapeUntilItEnds(monitor), 1);
}

// The user's clipboard and selection, held by the X clipboard tool while
// the test needs them.
class Selections {
public:
    explicit Selections(fs::path folder)
        : folder_(std::move(folder))
    {
    }

    // Offers text as the clipboard until another program takes it; true once
    // the new owner answers with it, so that a paste gets this text and not
    // the one offered before.
    [[nodiscard]] bool Offer(const std::string& text)
    {
        const fs::path file = folder_ / "offered.txt";
        testsupport::WriteWholeFile(file.string(), text);
        owners_.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string> { "xclip", "-quiet", "-selection", "clipboard", file.string() }));
        return PollUntil([&] { return Read("clipboard") == text; }, 30s);
    }

    // The selection's text ("clipboard" or "primary") as a program that pastes gets it.
    std::string Read(const std::string& selection)
    {
        const fs::path out = folder_ / "read.txt";
        fs::remove(out);
        testsupport::ChildProcess reader(
            { "xclip", "-selection", selection, "-o" }, testsupport::ChildProcess::Options { .output = out });
        // Only a whole answer counts: a reader cut short reads as nothing.
        if (!reader.WaitForExit(30s))
            return {};
        return fs::exists(out) ? testsupport::ReadWholeFile(out.string()) : std::string();
    }

private:
    fs::path folder_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> owners_;
};

// The Match-ID field holds digits only, at most sixteen, whether they are
// typed (the first character too) or pasted with Ctrl+V from the clipboard;
// a paste of digits goes in as usual.
TEST_F(MonitorProgramTest, TheMatchIdTakesOnlyDigitsHoweverTheyComeIn)
{
    StartDesktop(false);
    testsupport::ChildProcess monitor({ Copy("a") });
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(PollUntil([&] { return (window = MonitorWindow(monitor.pid())).has_value(); }, 30s));
    ASSERT_TRUE(PollUntil([&] { return !desktop_.CaptionWindowsOf(monitor.pid()).empty(); }, 30s));
    // The update check (one second after start-up) has run: nothing moves the focus later.
    ASSERT_TRUE(PollUntil([&] { return UpdateCheckDone(); }, 30s));

    // The Match-ID field: the "Settings" group at 24,112, the field at 144,20 in it.
    const int fieldX = 24 + 144 + 40;
    const int fieldY = 112 + 20 + 10;
    // Typing starts once the keyboard's focus is in the window (clicked again
    // while the window manager has not given it yet).
    ASSERT_TRUE(PollUntil(
        [&] {
            desktop_.ClickAt(*window, fieldX, fieldY, 1);
            return PollUntil([&] { return desktop_.HasFocus(*window); }, 1s);
        },
        30s));
    Selections selections(folder_);
    // What the field holds, as the user selects it all (the selection of X).
    const auto expectField = [&](const std::string& expected) {
        std::string held;
        const bool same = PollUntil(
            [&] {
                desktop_.Chord({ "Control_L", "a" });
                held = selections.Read("primary");
                return held == expected;
            },
            20s);
        desktop_.Press("End");
        return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the field holds " << held;
    };

    for (const char* key : { "slash", "9", "a", "8" })
        desktop_.Press(key);
    EXPECT_TRUE(expectField("98"));

    // A refused paste leaves the field as it was, so the field alone cannot
    // tell whether the program has dealt with it yet: while a paste waits for
    // the clipboard's owner the program still answers for its selection, with
    // what was selected before. Offering the next text then would hand it to
    // the paste still under way. So each refused paste is followed by a digit
    // of its own, typed and taken out again: the field shows it only once the
    // paste before it is done.
    const struct {
        const char* pasted;
        const char* mark;
    } refused[] = { { "/9876543", "1" }, { "a/b", "2" }, { "../x", "3" }, { "12\n", "4" } };
    for (const auto& [pasted, mark] : refused) {
        SCOPED_TRACE(pasted);
        ASSERT_TRUE(selections.Offer(pasted));
        desktop_.Chord({ "Control_L", "v" });
        desktop_.Press(mark);
        EXPECT_TRUE(expectField(std::string("98") + mark));
        desktop_.Press("BackSpace");
    }
    ASSERT_TRUE(selections.Offer("4711"));
    desktop_.Chord({ "Control_L", "v" });
    EXPECT_TRUE(expectField("984711"));
    ASSERT_TRUE(selections.Offer("12345678901234567890"));
    desktop_.Chord({ "Control_L", "v" });
    EXPECT_TRUE(expectField("9847111234567890"));
}

// A version file far beyond what one holds (1 MB of version lines) is a
// failed check, told and followed by the forum page, and the window answers
// all along.
TEST_F(MonitorProgramTest, AHugeVersionFileIsAFailedCheckAndTheWindowKeepsAnswering)
{
    std::string lines;
    while (lines.size() < (1u << 20))
        lines += "1\n";
    web_->Serve("/gfx/media/pingrove/version.txt", 200, lines);
    // The desktop's opener: records the address it is asked to open.
    const fs::path opened = folder_ / "opened.txt";
    fs::create_directories(folder_ / "bin");
    testsupport::WriteWholeFile((folder_ / "bin" / "xdg-open").string(),
        "#!/bin/sh\nprintf '%s' \"$1\" > " + opened.string() + ".tmp && mv " + opened.string() + ".tmp "
            + opened.string() + "\n");
    fs::permissions(folder_ / "bin" / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    testsupport::ScopedEnv openerFirst("PATH", (folder_ / "bin").string() + ":" + (path ? path : ""));

    StartDesktop(false);
    testsupport::ChildProcess monitor({ Copy("a") });
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(PollUntil([&] { return (window = MonitorWindow(monitor.pid())).has_value(); }, 30s));
    ASSERT_TRUE(PollUntil([&] { return UpdateCheckDone(); }, 30s));
    EXPECT_TRUE(desktop_.AnswersPing(*window, 15s));

    // The message box of the failed check; its OK (Escape), pressed again
    // while the box may not have the focus yet, opens the forum page.
    ASSERT_TRUE(PollUntil([&] { return desktop_.CaptionWindowsOf(monitor.pid()).size() == 2; }, 30s));
    EXPECT_TRUE(PollUntil(
        [&] {
            desktop_.Press("Escape");
            return PollUntil([&] { return fs::exists(opened); }, 500ms);
        },
        30s));
    EXPECT_EQ(testsupport::ReadWholeFile(opened.string()), "http://127.0.0.9:1/de/forum/1535/120987/");
    EXPECT_TRUE(PollUntil([&] { return desktop_.CaptionWindowsOf(monitor.pid()).size() == 1; }, 30s));
    EXPECT_TRUE(MonitorWindow(monitor.pid()).has_value());
    EXPECT_TRUE(desktop_.AnswersPing(*window, 15s));
    EXPECT_FALSE(monitor.WaitForExit(0ms));
}

} // namespace
