// Cost of one game access (fresh window lookup, process open, read, close)
// and of a recorder-size sample of 53 such accesses, with 50 other top-level
// windows on the display. Runs on an X server of its own.
#include "benchmarks/timing_stats.h"
#include "common/game_access.h"
#include "common/game_memory_map.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/x/private_x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int kOtherWindows = 50;
constexpr int kSampleValues = 53;

// Other programs' windows: each with a class and a title, optionally inside
// a frame as a window manager would put it.
void MakeOtherWindows(Display* display, bool framed)
{
    const Window root = DefaultRootWindow(display);
    for (int i = 0; i < kOtherWindows; ++i) {
        Window top = XCreateSimpleWindow(display, root, i, i, 200, 100, 0, 0, 0);
        Window client = top;
        if (framed) {
            client = XCreateSimpleWindow(display, top, 0, 20, 200, 80, 0, 0, 0);
            XMapWindow(display, client);
        }
        std::string instance = "other";
        std::string windowClass = "OtherClass" + std::to_string(i);
        XClassHint hint { instance.data(), windowClass.data() };
        XSetClassHint(display, client, &hint);
        XStoreName(display, client, ("Other window " + std::to_string(i)).c_str());
        XMapWindow(display, top);
    }
    XSync(display, False);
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
void Run(const char* layout, bool framed, bool gameOnTop)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        std::exit(1);
    }
    if (gameOnTop) {
        MakeOtherWindows(display, framed);
    }
    testsupport::GameStandIn game;
    if (!gameOnTop) {
        MakeOtherWindows(display, framed);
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
    Run("plain windows", false, false);
    Run("plain windows", false, true);
    Run("windows in frames", true, false);
    Run("windows in frames", true, true);
    return 0;
}
