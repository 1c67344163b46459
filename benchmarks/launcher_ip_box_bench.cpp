// How long the launcher started with "-IP" takes until the IP's box shows,
// and its peak memory by then, for a normal IP page and for pages whose
// address text is 1 MB and 16 MB (as much as the HTTP client takes at all).
// Whoever answers the plain-HTTP page chooses its size; the goal is the box
// within 2 s and at most 150 MB for every page.
#include "benchmarks/launcher_bench.h"
#include "benchmarks/timing_stats.h"
#include "platform/window.h"
#include "tests/support/desktop/viewable.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
// Long enough to see a box that takes minutes to come.
constexpr auto kGiveUp = std::chrono::seconds(400);
// The caption of the launcher's message boxes.
constexpr const char* kBoxCaption = "Harbinet07";

// Milliseconds from the start until the box shows; negative when it never
// came. `peakMb` gets the launcher's peak memory by then.
double TimeToBox(const std::string& launcher, double& peakMb)
{
    const auto start = Clock::now();
    testsupport::ChildProcess child({ launcher, "-IP" });
    if (!child.started())
        return -1;
    const bool shown = testsupport::PollUntil(
        [&] {
            const auto box = platform::FindWindow(std::nullopt, kBoxCaption);
            return box && platform::WindowProcessId(*box) == child.pid() && testsupport::Viewable(*box);
        },
        kGiveUp, std::chrono::milliseconds(5));
    if (!shown)
        return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    peakMb = benchmarks::PeakMb(child.pid());
    return ms;
}

void Report(const char* name, const std::string& launcher, const std::string& page)
{
    testsupport::LoopbackHttpServer server;
    server.Serve("/pafiledb/uploads/launcher/ip.php", 200, page);
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server.HostPort() } });
    std::vector<double> times;
    double peakMb = 0;
    for (int round = 0; round < kRounds; ++round) {
        double roundPeakMb = 0;
        const double ms = TimeToBox(launcher, roundPeakMb);
        if (ms < 0) {
            std::printf("%-34s no box within %lld s\n", name, static_cast<long long>(kGiveUp.count()));
            return;
        }
        times.push_back(ms);
        peakMb = std::max(peakMb, roundPeakMb);
    }
    const auto stats = benchmarks::Summarise(times);
    std::printf("%-34s min %8.1f  median %8.1f  max %8.1f ms  (goal <= 2000 ms: %s)  peak %6.1f MB (goal <= 150: %s)\n",
        name, stats.min, stats.median, stats.max, stats.max <= 2000 ? "met" : "MISSED", peakMb,
        peakMb <= 150 ? "met" : "MISSED");
}

std::string PageWithAddressText(std::size_t pageBytes)
{
    const std::string marks = "<IP></IP>";
    return "<IP>" + std::string(pageBytes - marks.size(), '7') + "</IP>";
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

    std::printf("launcher \"-IP\" start to the IP's box, %d rounds each\n", kRounds);
    Report("normal page", launcher, "<html><IP>203.0.113.7</IP></html>");
    Report("address text of 1 MB", launcher, PageWithAddressText(1024 * 1024));
    Report("address text of 16 MB", launcher, PageWithAddressText(16 * 1024 * 1024));
    return 0;
}
