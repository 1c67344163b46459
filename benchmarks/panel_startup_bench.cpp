// Time from the start of the bot control panel until its window is shown,
// with the web host that serves the IP page answering, refusing, accepting
// without ever answering, and unreachable without any answer at all (a
// black hole in a network namespace of the panel's own). The start-up IP
// lookup blocks the window; it is bounded so the window shows within 3 s.
#include "common/external_ip.h"
#include "tests/botpanel/panel_process.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/x/private_x_server.h"
#include "timing_stats.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using botpanel::testing::PanelProcess;
using botpanel::testing::PanelStart;

constexpr int kRounds = 5;

std::vector<double> StartUpTimes(const fs::path& folder, const std::string& webHost, bool blackHole)
{
    std::ofstream(folder / "settings.txt") << "SuiteWebHost=" << webHost << "\nIrcNetworkHost=127.0.0.7\n";
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        PanelStart start;
        start.program = VENNICK_GUI_PATH;
        start.environment = {
            { "HARBINET_SETTINGS", (folder / "settings.txt").string() },
            { "windir", (folder / "windows").string() },
        };
        start.blackHoleNetwork = blackHole;
        PanelProcess panel(start);
        const auto shown = panel.WaitForWindowMs(30000);
        times.push_back(shown.value_or(-1));
    }
    return times;
}

void Print(const char* name, const std::vector<double>& times)
{
    const benchmarks::TimingStats stats = benchmarks::Summarise(times);
    std::printf("%-38s min %7.1f  median %7.1f  max %7.1f ms  (%d starts)\n", name, stats.min, stats.median, stats.max,
        kRounds);
}

} // namespace

int main()
{
    testsupport::PrivateXServer x;
    ::setenv("DISPLAY", x.display().c_str(), 1);
    const fs::path folder = fs::temp_directory_path() / ("panel-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "windows");

    testsupport::LoopbackHttpServer answering;
    answering.Serve(common::kIpPagePath, 200, "<IP>192.0.2.1</IP>");
    testsupport::ClosedPort refusing;
    testsupport::LoopbackHttpServer silent;
    silent.SetSilent(true);

    std::printf("Start to window shown (start-up IP lookup bounded at 2000 ms):\n");
    Print("web host answering", StartUpTimes(folder, answering.HostPort(), false));
    Print("web host refusing", StartUpTimes(folder, refusing.HostPort(), false));
    Print("web host accepting, never answering", StartUpTimes(folder, silent.HostPort(), false));
    Print("web host unreachable (black hole)",
        StartUpTimes(folder, std::string(botpanel::testing::kBlackHoleAddress) + ":80", true));
    fs::remove_all(folder);
    return 0;
}
