// How long the launcher takes from its start to its main window while the
// suite's web host answers, refuses, accepts and never answers, or cannot be
// reached at all (a network namespace of the benchmark's own, where the
// host's address leads nowhere). The news page's requests hold the window
// back; the goal is at most 3 s in every case.
#include "benchmarks/timing_stats.h"
#include "platform/window.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/black_hole.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/x/private_x_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr const char* kCaption = "Fifa 07 Harbinet";

// Milliseconds from the start until the main window exists; negative when it
// never came or the launcher ended first.
double TimeToMainWindow(const std::vector<std::string>& command)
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
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* name, const std::vector<std::string>& command, const std::function<void()>& between = {})
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const double ms = TimeToMainWindow(command);
        if (ms < 0) {
            std::printf("%-46s main window did not appear\n", name);
            return;
        }
        times.push_back(ms);
        if (between)
            between();
    }
    const auto stats = benchmarks::Summarise(times);
    std::printf("%-46s min %7.1f  median %7.1f  max %7.1f ms  (goal <= 3000 ms: %s)\n", name, stats.min, stats.median,
        stats.max, stats.max <= 3000 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-OF-Harbinet07\n", argv[0]);
        return 2;
    }
    testsupport::PrivateXServer x;
    ::setenv("DISPLAY", x.display().c_str(), 1);

    // The launcher runs from a folder of its own, with its own registry,
    // lock folder and Wine prefix, so nothing outside is read or changed.
    char pattern[] = "/tmp/harbinet-start-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path app = root / "app";
    fs::create_directories(app);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::copy_file(argv[1], app / "Harbinet07");
    ::setenv("HARBINET_REGISTRY_DIR", (root / "registry").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("WINEPREFIX", (root / "wine").c_str(), 1);
    const std::string launcher = (app / "Harbinet07").string();

    std::printf("launcher start to main window, %d rounds each\n", kRounds);
    {
        testsupport::LoopbackHttpServer server;
        server.Serve("/pafiledb/uploads/launcher/Harbinet07.txt", 200, "1.1.7.0");
        server.Serve("/pafiledb/uploads/launcher/news/ad.htm", 200, "<p>ad</p>");
        server.Serve("/pafiledb/uploads/launcher/news/de.htm", 200, "<p>Neuigkeiten</p>");
        testsupport::ScopedSettings settings({ { "SuiteWebHost", server.HostPort() } });
        Report("web host up", { launcher });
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
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
