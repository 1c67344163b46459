// The cost of one recorder sample (the clock and 52 more values, each with its
// own window lookup and process access) with 50 other windows on the display,
// against the recorder's 250 ms sample period.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "benchmarks/timing_stats.h"
#include "replay/recorder/game_reads.h"
#include "replay/recorder/sample.h"
#include "tests/replay/recorder/match_moment.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/x/private_x_server.h"

namespace {

constexpr int kOtherWindows = 50;
constexpr int kRounds = 400;
constexpr double kPeriodMs = 250.0;

// Top-level windows with a class and a title each, above the game's window,
// so every lookup has to look at all of them first.
class OtherWindows {
public:
    explicit OtherWindows(int count)
        : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            std::fprintf(stderr, "no X display\n");
            std::exit(1);
        }
        for (int i = 0; i < count; ++i) {
            const Window window
                = XCreateSimpleWindow(display_, DefaultRootWindow(display_), i * 10, i * 5, 200, 100, 0, 0, 0);
            std::string name = "Other window " + std::to_string(i);
            std::string className = "OtherClass" + std::to_string(i);
            XClassHint hint { name.data(), className.data() };
            XSetClassHint(display_, window, &hint);
            XStoreName(display_, window, name.c_str());
            XMapRaised(display_, window);
        }
        XSync(display_, False);
    }
    ~OtherWindows() { XCloseDisplay(display_); }

private:
    Display* display_;
};

void Report(const char* what, const std::function<void()>& action)
{
    for (int i = 0; i < 10; ++i)
        action(); // warm up
    const benchmarks::TimingStats ms = benchmarks::Summarise(benchmarks::TimeEachMs(kRounds, action));
    std::printf("%-44s min %7.3f  median %7.3f  mean %7.3f  p95 %7.3f  max %7.3f ms  (median %.1f%% of %.0f ms)\n",
        what, ms.min, ms.median, ms.mean, ms.p95, ms.max, 100.0 * ms.median / kPeriodMs, kPeriodMs);
}

} // namespace

int main()
{
    // Static, so it outlives the display connection the lookups keep open.
    static testsupport::PrivateXServer server;
    setenv("DISPLAY", server.display().c_str(), 1);

    testsupport::GameStandIn game;
    const recordertest::MatchMoment moment { 2700, 1 };
    game.Apply(moment.GameMemory());
    std::printf("the game's window alone, %d rounds each\n", kRounds);
    Report("one value (lookup, open, read, close)", [] { (void)reelwick::readScore(0x00A8FFEC); });
    Report("sample while the clock runs (53 values)", [] { (void)reelwick::takeSample(); });

    OtherWindows others(kOtherWindows);

    std::printf("recorder sample, %d other windows above the game's, %d rounds each\n", kOtherWindows, kRounds);
    Report("one value (lookup, open, read, close)", [] { (void)reelwick::readScore(0x00A8FFEC); });
    Report("minimised flag (lookup, window state)", [] { (void)reelwick::quited(); });
    Report("sample while the clock runs (53 values)", [] {
        if (!reelwick::takeSample()) {
            std::fprintf(stderr, "sample failed\n");
            std::exit(1);
        }
    });
    game.SetInt(0x00A8FFEC, 0);
    Report("sample before kick-off (clock only)", [] { (void)reelwick::takeSample(); });
    return 0;
}
