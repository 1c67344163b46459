// The bot control panel with a settings file of 32 KB and of 2 MB, of blank
// lines and of one long line: the real program's time until its window shows
// and its peak memory by then, and, in a process of its own for each file,
// the form's construction and a "Load". Reading and writing the file go
// through it once, so the goal is a 2 MB figure within 80 times the 32 KB
// one, and at most 150 MB of memory. Each figure is the fastest of its
// rounds and, after the "/", their median: the fastest is the work itself,
// the median adds what other programs on the machine cost it.
//
//     panel_settings_bench [rounds]   (5 by default)
#include "botpanel/guimain.h"
#include "common/external_ip.h"
#include "platform/forms/message_box.h"
#include "tests/botpanel/panel_process.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/x/private_x_server.h"
#include "timing_stats.h"

#include <QApplication>
#include <QPushButton>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using botpanel::testing::PanelProcess;
using botpanel::testing::PanelStart;

constexpr int kWindowWaitMs = 900'000;
constexpr double kMaxRatio = 80;
constexpr double kMaxMb = 150;

struct SettingsFile {
    std::string name;
    std::string content;
};

// For each size, a file of blank lines with the panel's keys after them, and
// a file whose Host text is one long line.
std::vector<SettingsFile> Files()
{
    const std::string keys = "[config]\r\n20=#league\r\n30=Robo\r\n[colors]\r\n1=4\r\n";
    const std::pair<const char*, std::size_t> sizes[]
        = { { "32 KB", std::size_t(32) << 10 }, { "2 MB", std::size_t(2) << 20 } };
    std::vector<SettingsFile> files;
    for (const auto& [label, size] : sizes) {
        std::string blank;
        for (std::size_t i = 0; i < size / 2; ++i)
            blank += "\r\n";
        files.push_back({ std::string(label) + " of blank lines", blank + keys });
        files.push_back(
            { std::string(label) + " on one line", keys + "[config]\r\n40=" + std::string(size, 'h') + "\r\n" });
    }
    return files;
}

double StatusMb(int pid, const char* field)
{
    std::ifstream status("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::strtod(line.c_str() + std::string_view(field).size() + 1, nullptr) / 1024.0;
    return 0;
}

struct Time {
    double fastest = 0;
    double median = 0;
};

Time Figure(const std::vector<double>& times)
{
    const benchmarks::TimingStats stats = benchmarks::Summarise(times);
    return { stats.min, stats.median };
}

struct Figures {
    Time window; // the real program, until its window shows
    double programPeakMb = 0;
    Time construct; // the form built, in a process of its own
    Time load; // one "Load"
    double formPeakMb = 0;
};

// The real program, copied beside the file, until its window shows.
void MeasureProgram(const fs::path& folder, int rounds, Figures& figures)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        PanelStart start;
        start.program = folder / "VennickGUI";
        start.environment = { { "windir", (folder / "windows").string() } };
        PanelProcess panel(start);
        const auto shown = panel.WaitForWindowMs(kWindowWaitMs);
        times.push_back(shown.value_or(-1));
        figures.programPeakMb = std::max(figures.programPeakMb, StatusMb(panel.pid(), "VmHWM:"));
    }
    figures.window = Figure(times);
}

// The form built and "Load" pressed in a child of its own, so that each
// file's peak memory is its own.
bool MeasureForm(const fs::path& folder, int rounds, Figures& figures)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "panel_settings_bench";
        char* argv[] = { name, nullptr };
        QApplication app(argc, argv);
        platform::forms::SetBoxHandler(
            [](const platform::forms::BoxRequest&) { return platform::forms::BoxAnswer::Ok; });
        Figures own;
        std::vector<double> builds;
        std::vector<double> loads;
        for (int round = 0; round < rounds; ++round) {
            auto start = Clock::now();
            botpanel::TVennickMainGUI form(folder);
            builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            form.Button2->click();
            loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        own.construct = Figure(builds);
        own.load = Figure(loads);
        own.formPeakMb = StatusMb(0, "VmHWM:");
        const ssize_t written = ::write(pipeEnds[1], &own, sizeof own);
        ::_exit(written == sizeof own ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Figures own;
    const ssize_t got = ::read(pipeEnds[0], &own, sizeof own);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof own || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    figures.construct = own.construct;
    figures.load = own.load;
    figures.formPeakMb = own.formPeakMb;
    return true;
}

void Verdict(const char* what, const Time& small, const Time& large, double largePeakMb)
{
    const double ratio = large.fastest / small.fastest;
    std::printf("  %-14s 2 MB / 32 KB = %6.1f / %6.1f (goal %.0f), peak %6.1f MB (goal %.0f): %s\n", what, ratio,
        large.median / small.median, kMaxRatio, largePeakMb, kMaxMb,
        ratio <= kMaxRatio && largePeakMb <= kMaxMb ? "met" : "MISSED");
}

std::string Shown(const Time& time)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.1f / %.1f", time.fastest, time.median);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    testsupport::PrivateXServer x;
    ::setenv("DISPLAY", x.display().c_str(), 1);
    testsupport::LoopbackHttpServer web;
    web.Serve(common::kIpPagePath, 200, "<IP>192.0.2.1</IP>");

    const fs::path folder = fs::temp_directory_path() / ("panel-settings-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "windows");
    fs::copy_file(VENNICK_GUI_PATH, folder / "VennickGUI");
    std::ofstream(folder / "settings.txt")
        << "SuiteWebHost=" << web.HostPort() << "\nIrcNetworkHost=127.0.0.7\nPrimaryDaytimeServer=127.0.0.1:9\n";
    ::setenv("HARBINET_SETTINGS", (folder / "settings.txt").c_str(), 1);

    std::printf("%-22s %18s %8s %18s %16s %8s\n", "Vennick.ini", "window shown ms", "peak MB", "form built ms",
        "Load ms", "peak MB");
    std::vector<Figures> all;
    for (const SettingsFile& file : Files()) {
        std::ofstream(folder / "Vennick.ini", std::ios::binary) << file.content;
        Figures figures;
        MeasureProgram(folder, rounds, figures);
        if (!MeasureForm(folder, rounds, figures))
            std::printf("%-22s the form's process failed\n", file.name.c_str());
        std::printf("%-22s %18s %8.1f %18s %16s %8.1f\n", file.name.c_str(), Shown(figures.window).c_str(),
            figures.programPeakMb, Shown(figures.construct).c_str(), Shown(figures.load).c_str(), figures.formPeakMb);
        std::fflush(stdout);
        all.push_back(figures);
    }
    for (std::size_t shape = 0; shape < 2; ++shape) {
        const Figures& small = all[shape];
        const Figures& large = all[shape + 2];
        std::printf("%s:\n", shape == 0 ? "Blank lines" : "One long line");
        Verdict("window shown", small.window, large.window, large.programPeakMb);
        Verdict("form built", small.construct, large.construct, large.formPeakMb);
        Verdict("Load", small.load, large.load, large.formPeakMb);
    }
    fs::remove_all(folder);
    return 0;
}
