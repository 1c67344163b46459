// The cost of one recorder sample (the clock and 52 more values, each with its
// own window lookup and process access) against the recorder's 250 ms sample
// period, with 0, 50 and 200 other windows on the display, each of another X
// client, the game's window at the bottom of the stack: first with no window
// manager, then under openbox (its real frames around every window). Also the
// cost of one lookup that finds the game as Wine shows its window, and of a
// lookup and a sample of the game's Windows stand-in running under Wine.
// Last, the sample both ways as a user's recorder takes it: run as uid 65534
// from a folder laid out as the install lays it out, against the game of its
// own user and group: once opened directly, and once with the recorder's own
// open refused as a system refuses it where only a tracer may open the game,
// so that the memory gate (root's file with the right to trace, in the
// folder above) opens it for it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/timing_stats.h"
#include "common/game_access.h"
#include "replay/recorder/game_reads.h"
#include "replay/recorder/sample.h"
#include "tests/replay/recorder/match_moment.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/nobody/as_nobody.h"
#include "tests/support/wine/wine_prefix.h"
#include "tests/support/x/private_x_server.h"
#include "tests/support/x/window_manager.h"

namespace {

constexpr double kPeriodMs = 250.0;

// Other programs' windows, each on a connection of its own (as each program
// has one), mapped after the game's, so they lie above it.
class OtherWindows {
public:
    explicit OtherWindows(int count)
    {
        for (int i = 0; i < count; ++i) {
            Display* display = XOpenDisplay(nullptr);
            if (display == nullptr) {
                std::fprintf(stderr, "no X display for window %d\n", i);
                std::exit(1);
            }
            const Window window
                = XCreateSimpleWindow(display, DefaultRootWindow(display), i % 40 * 10, i % 30 * 8, 200, 100, 0, 0, 0);
            std::string instance = "other" + std::to_string(i);
            std::string className = "OtherClass" + std::to_string(i);
            XClassHint hint { instance.data(), className.data() };
            XSetClassHint(display, window, &hint);
            const std::string title = "Other window " + std::to_string(i);
            XStoreName(display, window, title.c_str());
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
            XMapRaised(display, window);
            XSync(display, False);
            displays_.push_back(display);
        }
    }
    ~OtherWindows()
    {
        for (Display* display : displays_) {
            XCloseDisplay(display);
        }
    }
    OtherWindows(const OtherWindows&) = delete;
    OtherWindows& operator=(const OtherWindows&) = delete;

private:
    std::vector<Display*> displays_;
};

// The windows a window manager manages, bottom-most first; empty without one.
std::vector<unsigned long> ClientStack()
{
    Display* display = XOpenDisplay(nullptr);
    std::vector<unsigned long> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
            XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 1 << 16, False, XA_WINDOW, &type, &format,
            &count, &after, &data)
            == Success
        && data != nullptr) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        windows.assign(items, items + count);
        XFree(data);
    }
    XCloseDisplay(display);
    return windows;
}

// A window manager places a new window in its own time.
void WaitForClients(std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ClientStack().size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Report(const char* what, int rounds, const std::function<void()>& action)
{
    for (int i = 0; i < 5; ++i)
        action(); // warm up
    const benchmarks::TimingStats ms = benchmarks::Summarise(benchmarks::TimeEachMs(rounds, action));
    std::printf("  %-40s min %7.3f  median %7.3f  mean %7.3f  p95 %7.3f  max %7.3f ms  (median %5.1f%% of %.0f ms)\n",
        what, ms.min, ms.median, ms.mean, ms.p95, ms.max, 100.0 * ms.median / kPeriodMs, kPeriodMs);
}

void MeasureWith(int others, testsupport::GameStandIn& game, testsupport::GameStandIn& wineGame, bool managed)
{
    OtherWindows windows(others);
    if (managed) {
        WaitForClients(static_cast<std::size_t>(others) + 2);
        const std::vector<unsigned long> stack = ClientStack();
        if (stack.size() < 2 || (stack[0] != wineGame.window() && stack[1] != wineGame.window())
            || (stack[0] != game.window() && stack[1] != game.window())) {
            std::fprintf(stderr, "the games' windows are not at the bottom\n");
            std::exit(1);
        }
    }
    const int rounds = others >= 200 ? 100 : 300;
    std::printf("%d other windows above the game's, %d rounds each\n", others, rounds);
    Report("one lookup of the game", rounds, [] {
        if (!common::FindGameWindow(reelwick::kRecorderGameClass)) {
            std::fprintf(stderr, "game not found\n");
            std::exit(1);
        }
    });
    Report("one value (lookup, open, read, close)", rounds, [] { (void)reelwick::readScore(0x00A8FFEC); });
    Report("sample while the clock runs (53 values)", rounds, [] {
        if (!reelwick::takeSample()) {
            std::fprintf(stderr, "sample failed\n");
            std::exit(1);
        }
    });
    // The game as Wine shows it: its program's name where the class would be.
    // Its window lies below the native stand-in's, so this lookup passes
    // over every other window as well.
    const auto wineWindow = wineGame.window();
    Report("one lookup of the game as Wine shows it", rounds, [wineWindow] {
        if (platform::FindWindow("FIFA 07Class", "FIFA 08", "Fifa07.exe") != wineWindow) {
            std::fprintf(stderr, "Wine game not found\n");
            std::exit(1);
        }
    });
}

// The sample alone, in a process of its own: what a user's recorder costs.
int SampleOnly(const char* label)
{
    Report(label, 300, [] {
        if (!reelwick::takeSample()) {
            std::fprintf(stderr, "sample failed\n");
            std::exit(1);
        }
    });
    return 0;
}

std::string Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    ::pclose(pipe);
    return output;
}

// This program copied into a folder below root's memory gate, run after the
// prefix (as uid 65534) against the game of uid/gid 65534.
void MeasureAsUser(const std::string& self, const std::vector<std::string>& prefix, const char* label)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "harbinet-gate-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "no folder for the install\n");
        std::exit(1);
    }
    const fs::path folder = pattern;
    fs::permissions(folder, fs::perms(0755));
    fs::create_directory(folder / "Reelwick");
    fs::permissions(folder / "Reelwick", fs::perms(0755));
    const fs::path copy = folder / "Reelwick" / "recorder_sample_bench";
    fs::copy_file(self, copy);
    fs::permissions(copy, fs::perms(0755));
    const std::string installed = Shell("bash '" INSTALL_GATE_SCRIPT "' '" + folder.string() + "' < '" MEMORY_GATE_PATH
        "' 2>&1 && echo installed");
    if (installed != "installed\n") {
        std::fprintf(stderr, "no memory gate: %s\n", installed.c_str());
        std::exit(1);
    }
    {
        testsupport::GameStandInOptions options;
        options.asNobody = true;
        testsupport::GameStandIn game(options);
        game.Apply(recordertest::MatchMoment { 2700, 1 }.GameMemory());
        std::string command;
        for (const std::string& word : prefix)
            command += word + " ";
        std::fputs(Shell(command + "'" + copy.string() + "' --sample-only '" + label + "'").c_str(), stdout);
    }
    fs::remove_all(folder);
}

void MeasureAsUsers(const std::string& self)
{
    std::printf("== a user's recorder (uid 65534), no window manager, no other windows, 300 rounds each\n");
    std::fflush(stdout);
    MeasureAsUser(self, { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" },
        "sample, memory opened directly");
    MeasureAsUser(self, testsupport::AsNobodyNeedingTheGate(), "sample, through the memory gate");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--sample-only") {
        return SampleOnly(argv[2]);
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // "--users": only the last part, a user's recorder both ways.
    const bool usersOnly = argc == 2 && std::string(argv[1]) == "--users";

    // Static, so it outlives the display connection the lookups keep open.
    static testsupport::PrivateXServer server;
    setenv("DISPLAY", server.display().c_str(), 1);

    // The game as Wine shows it, at the very bottom; it has its own title so
    // that only the lookup meant for it finds it.
    testsupport::GameStandInOptions wineLike = testsupport::GameStandInOptions::AsUnderWine();
    wineLike.title = "FIFA 08";
    if (usersOnly) {
        MeasureAsUsers(self);
        return 0;
    }
    testsupport::GameStandIn wineGame(wineLike);
    testsupport::GameStandIn game;
    game.Apply(recordertest::MatchMoment { 2700, 1 }.GameMemory());

    std::printf("== no window manager: the root's children\n");
    for (const int others : { 0, 50, 200 }) {
        MeasureWith(others, game, wineGame, false);
    }
    {
        std::printf("== openbox: its client list, each window in a frame of its own\n");
        testsupport::WindowManager openbox;
        WaitForClients(2);
        for (const int others : { 0, 50, 200 }) {
            MeasureWith(others, game, wineGame, true);
        }
    }
    {
        // The Windows stand-in under Wine, alone but for the other windows.
        game.Stop();
        wineGame.Stop();
        testsupport::WinePrefix prefix;
        prefix.UseInThisProcess();
        testsupport::WindowManager openbox;
        testsupport::GameStandInOptions options;
        options.windowsProgram = WINE_GAME_STANDIN_PATH;
        options.wineProgram = "Fifa07.exe";
        testsupport::GameStandIn underWine(options);
        underWine.Apply(recordertest::MatchMoment { 2700, 1 }.GameMemory());
        OtherWindows windows(50);
        WaitForClients(51);
        std::printf("== the game under Wine, openbox, 50 other windows above it, 300 rounds each\n");
        Report("one lookup of the game", 300, [] {
            if (!common::FindGameWindow(reelwick::kRecorderGameClass)) {
                std::fprintf(stderr, "game under Wine not found\n");
                std::exit(1);
            }
        });
        Report("sample while the clock runs (53 values)", 300, [] {
            if (!reelwick::takeSample()) {
                std::fprintf(stderr, "sample failed\n");
                std::exit(1);
            }
        });
    }
    MeasureAsUsers(self);
    return 0;
}
