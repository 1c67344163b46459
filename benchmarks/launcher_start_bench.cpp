// How long the launcher takes from its start to its main window while the
// suite's web host answers, refuses, accepts and never answers, or cannot be
// reached at all (a network namespace of the benchmark's own, where the
// host's address leads nowhere), and while it serves hostile news pages.
// The news page's requests and its reading hold the window back; the goal is
// at most 3 s in every case, and at most 150 MB of memory by then.
#include "benchmarks/launcher_bench.h"
#include "benchmarks/timing_stats.h"
#include "platform/window.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/black_hole.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr const char* kCaption = "Fifa 07 Harbinet";

// Milliseconds from the start until the main window exists; negative when it
// never came or the launcher ended first. `peakMb` gets the launcher's peak
// memory by then.
double TimeToMainWindow(const std::vector<std::string>& command, double* peakMb = nullptr)
{
    while (platform::FindWindow(std::nullopt, kCaption))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = Clock::now();
    testsupport::ChildProcess launcher(command);
    if (!launcher.started())
        return -1;
    bool ended = false;
    const bool shown = testsupport::PollUntil(
        [&] {
            if (platform::FindWindow(std::nullopt, kCaption))
                return true;
            ended = launcher.WaitForExit(std::chrono::milliseconds(0)).has_value();
            return ended;
        },
        kGiveUp, std::chrono::milliseconds(5));
    if (!shown || ended)
        return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (peakMb != nullptr)
        *peakMb = benchmarks::PeakMb(launcher.pid());
    return ms;
}

void Report(const char* name, const std::vector<std::string>& command, const std::function<void()>& between = {})
{
    std::vector<double> times;
    double peakMb = 0;
    for (int round = 0; round < kRounds; ++round) {
        double roundPeakMb = 0;
        const double ms = TimeToMainWindow(command, &roundPeakMb);
        peakMb = std::max(peakMb, roundPeakMb);
        if (ms < 0) {
            std::printf("%-46s main window did not appear\n", name);
            return;
        }
        times.push_back(ms);
        if (between)
            between();
    }
    const auto stats = benchmarks::Summarise(times);
    std::printf("%-46s min %7.1f  median %7.1f  max %7.1f ms  (goal <= 3000 ms: %s)  peak %5.1f MB (goal <= 150: %s)\n",
        name, stats.min, stats.median, stats.max, stats.max <= 3000 ? "met" : "MISSED", peakMb,
        peakMb <= 150 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-OF-Harbinet07\n", argv[0]);
        return 2;
    }
    const benchmarks::LauncherBench bench(argv[1]);
    const std::string launcher = bench.launcher();

    std::printf("launcher start to main window, %d rounds each\n", kRounds);
    {
        testsupport::LoopbackHttpServer server;
        server.Serve("/pafiledb/uploads/launcher/Harbinet07.txt", 200, "1.1.7.0");
        server.Serve("/pafiledb/uploads/launcher/news/ad.htm", 200, "<p>ad</p>");
        server.Serve("/pafiledb/uploads/launcher/news/de.htm", 200, "<p>Neuigkeiten</p>");
        testsupport::ScopedSettings settings({ { "SuiteWebHost", server.HostPort() } });
        Report("web host up", { launcher });
    }
    // Hostile news pages: formatting elements left open in a paragraph and
    // reopened by every block, 350,000 nested elements, and a plain page of
    // 20,000 paragraphs beside them.
    const auto repeated = [](std::size_t times, const std::function<std::string(std::size_t)>& piece) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece(i);
        return text;
    };
    const std::pair<const char*, std::string> newsPages[] = {
        { "news: 20,000 plain paragraphs (1 MB)",
            repeated(
                20'000, [](std::size_t i) { return "<p>Paragraph " + std::to_string(i) + " of the news.</p>\n"; }) },
        { "news: <p>, 1,000 <b id=N>, 1,000 blocks (22 KB)",
            "<p>" + repeated(1000, [](std::size_t i) { return "<b id=" + std::to_string(i) + ">"; })
                + repeated(1000, [](std::size_t) { return std::string("<div>x</div>"); }) },
        { "news: 350,000 nested <span> (2 MB)", repeated(350'000, [](std::size_t) { return std::string("<span>"); }) },
    };
    for (const auto& [name, news] : newsPages) {
        testsupport::LoopbackHttpServer server;
        server.Serve("/pafiledb/uploads/launcher/Harbinet07.txt", 200, "1.1.7.0");
        server.Serve("/pafiledb/uploads/launcher/news/ad.htm", 200, "<p>ad</p>");
        server.Serve("/pafiledb/uploads/launcher/news/de.htm", 200, news);
        testsupport::ScopedSettings settings({ { "SuiteWebHost", server.HostPort() } });
        Report(name, { launcher });
    }
    {
        testsupport::ClosedPort closed;
        testsupport::ScopedSettings settings({ { "SuiteWebHost", closed.HostPort() } });
        Report("web host refusing", { launcher });
    }
    {
        testsupport::LoopbackHttpServer server;
        server.SetSilent(true);
        testsupport::ScopedSettings settings({ { "SuiteWebHost", server.HostPort() } });
        Report("web host accepting, never answering", { launcher });
    }
    {
        testsupport::ScopedSettings settings({ { "SuiteWebHost", std::string(testsupport::kBlackHoleAddress) } });
        Report("web host black-holed (own network namespace)", testsupport::InBlackHoleNetwork({ launcher }));
    }
    return 0;
}
