// Cost of one game access (fresh window lookup, process open, read, close)
// and of a recorder-size sample of 53 such accesses, with 50 other top-level
// windows on the display, without a window manager and under openbox (real
// frames). Runs on an X server of its own.
#include "benchmarks/timing_stats.h"
#include "common/game_access.h"
#include "common/game_memory_map.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/x/private_x_server.h"
#include "tests/support/x/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr int kOtherWindows = 50;
constexpr int kSampleValues = 53;

// How many windows a window manager manages.
unsigned long ClientCount(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0,
        4096, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return count;
}

// Other programs' windows: each with a class and a title; a window manager
// puts each into a frame of its own.
void MakeOtherWindows(Display* display, bool managed)
{
    const Window root = DefaultRootWindow(display);
    const unsigned long before = managed ? ClientCount(display) : 0;
    for (int i = 0; i < kOtherWindows; ++i) {
        Window window = XCreateSimpleWindow(display, root, i, i, 200, 100, 0, 0, 0);
        std::string instance = "other";
        std::string windowClass = "OtherClass" + std::to_string(i);
        XClassHint hint { instance.data(), windowClass.data() };
        XSetClassHint(display, window, &hint);
        XStoreName(display, window, ("Other window " + std::to_string(i)).c_str());
        XMapRaised(display, window);
    }
    XSync(display, False);
    while (managed && ClientCount(display) < before + kOtherWindows) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

using benchmarks::TimingStats;

TimingStats Measure(int rounds, const std::function<void()>& work)
{
    return benchmarks::Summarise(benchmarks::TimeEachMs(rounds, work));
}

void Print(const char* what, const TimingStats& f)
{
    std::printf(
        "  %-38s median %8.3f ms  mean %8.3f ms  p95 %8.3f ms  max %8.3f ms\n", what, f.median, f.mean, f.p95, f.max);
}

// One access as the recorder makes it: a fresh lookup, then the read.
bool OneAccess(std::uint32_t address)
{
    const auto window = common::FindGameWindow("FIFA 07Class");
    return window && common::ReadGameInt(*window, address, common::GameUser::Recorder).has_value();
}

// The windows of one layout live as long as this run's own connection.
void Run(const char* layout, bool managed, bool gameOnTop)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        std::exit(1);
    }
    if (gameOnTop) {
        MakeOtherWindows(display, managed);
    }
    testsupport::GameStandIn game;
    if (!gameOnTop) {
        MakeOtherWindows(display, managed);
    }
    game.SetInt(common::game_memory::kMatchClock, 1234);
    if (!OneAccess(common::game_memory::kMatchClock)) {
        std::fprintf(stderr, "the game cannot be read\n");
        std::exit(1);
    }

    std::printf("%s, game window %s:\n", layout, gameOnTop ? "topmost" : "bottom-most");
    Print("lookup only", Measure(2000, [] { (void)common::FindGameWindow("FIFA 07Class"); }));
    const auto window = *common::FindGameWindow();
    Print("open+read+close only (known window)", Measure(2000, [window] {
        (void)common::ReadGameInt(window, common::game_memory::kMatchClock, common::GameUser::Recorder);
    }));
    Print("one access", Measure(2000, [] { (void)OneAccess(common::game_memory::kMatchClock); }));
    const TimingStats sample = Measure(200, [] {
        for (int i = 0; i < kSampleValues; ++i) {
            (void)OneAccess(common::game_memory::kMatchClock);
        }
    });
    Print("sample of 53 accesses", sample);
    std::printf("  goal: sample <= 25 ms: %s\n", sample.p95 <= 25.0 ? "met (p95)" : "NOT met (p95)");

    game.Stop();
    XCloseDisplay(display);
}

} // namespace

int main()
{
    // One server for every layout: the access layer keeps its connection for
    // the life of the process.
    static testsupport::PrivateXServer server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    std::printf("game access with %d other top-level windows\n", kOtherWindows);
    Run("no window manager", false, false);
    Run("no window manager", false, true);
    testsupport::WindowManager openbox;
    Run("openbox", true, false);
    Run("openbox", true, true);
    return 0;
}
