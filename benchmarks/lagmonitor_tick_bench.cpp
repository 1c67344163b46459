// What the lag monitor's measuring costs: one monitoring tick (a series of
// three echoes to the loopback address, one bandwidth sample and the process
// line with 500 processes running, every line written to the temporary log)
// and the close of a one-hour log of about 500 KB: digest, encryption and
// the peak memory it takes.
#include "benchmarks/timing_stats.h"
#include "lagmonitor/measure/bandwidth.h"
#include "lagmonitor/measure/log_writer.h"
#include "lagmonitor/measure/ping_series.h"
#include "lagmonitor/measure/process_line.h"
#include "platform/process_list.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Prints only the median, p95 and max of the per-round milliseconds.
void Report(const char* what, int rounds, const std::function<void()>& action)
{
    const benchmarks::TimingStats ms = benchmarks::Summarise(benchmarks::TimeEachMs(rounds, action));
    std::printf("%-52s median %8.3f ms   p95 %8.3f ms   max %8.3f ms\n", what, ms.median, ms.p95, ms.max);
}

long MaxRssKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size in KiB on Linux and never falls, so a later
    // difference shows only growth past the earlier peak.
    return usage.ru_maxrss;
}

// Children that wait to be ended, so the system runs about `total` processes.
std::vector<pid_t> FillProcessTable(std::size_t total)
{
    std::vector<pid_t> children;
    // If the snapshot fails, value_or gives zero running processes and the loop forks the whole
    // total.
    const std::size_t running = platform::SnapshotProcessNames().value_or(std::vector<std::string> {}).size();
    // Only the shortfall is forked: with 180 running and total 500, it makes 320 children.
    for (std::size_t i = running; i < total; ++i) {
        const pid_t pid = ::fork();
        // The child sleeps in pause until a signal arrives; _exit skips the atexit handlers and
        // stdio buffers copied from the parent.
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
        // A failed fork (-1) is skipped, so the table can end up short of total.
        if (pid > 0)
            children.push_back(pid);
    }
    return children;
}

void EndChildren(const std::vector<pid_t>& children)
{
    // Every child is killed before any is waited on, so they die together; waitpid then reaps them
    // so no zombies are left.
    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
}

void CloseOneHourLog(lagmonitor::LogWriter& log, const std::string& process_line, const char* label)
{
    // Removing the temporary log starts each hour empty, without the lines from the tick
    // measurements.
    fs::remove(log.logtempfile());
    const auto fill_start = std::chrono::steady_clock::now();
    // 120 ticks of 3 ping, 6 bandwidth and 1 process line make the 1200 lines printed below.
    for (int tick = 0; tick < 120; ++tick) {
        for (int i = 0; i < 3; ++i)
            log.addtofile(
                "72 bytes from 127.0.0.1: icmp_seq=" + std::to_string(3489 + 3 * tick + i) + " ttl=64 time=12 ms",
                "p: ");
        for (int i = 0; i < 3; ++i) {
            log.addtofile("12.34 KB/s --- Download", "b: ");
            log.addtofile("1.5 KB/s --- Upload", "b: ");
        }
        log.addtofile(process_line, "f: ");
    }
    const double fill_ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fill_start).count();
    std::printf("one-hour log, %s: %ju bytes in 1200 lines, written in %.1f ms (%.3f ms per line)\n", label,
        static_cast<std::uintmax_t>(fs::file_size(log.logtempfile())), fill_ms, fill_ms / 1200);

    // Taken after filling, so the growth shown comes from closelog, counted only above the earlier
    // peak.
    const long rss_before = MaxRssKiB();
    // A relative name, so the closed log lands in the current folder, which main set to the
    // benchmark folder; the file_size below reads it back.
    log.logfilename = "12345_1.pgr";
    const auto close_start = std::chrono::steady_clock::now();
    log.closelog("close", { [] { return std::string("14.03.2007 19:22:05"); }, [] {} });
    const double close_ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - close_start).count();
    std::printf("  closing it (status, digest, encryption, delete): %.1f ms, %s %ju bytes, "
                "peak RSS growth %ld KiB (peak %ld KiB)\n",
        close_ms, log.logfilename.c_str(), static_cast<std::uintmax_t>(fs::file_size(log.logfilename)),
        MaxRssKiB() - rss_before, MaxRssKiB());
}

} // namespace

int main()
{
    // A random suffix keeps simultaneous runs apart; changing into the folder puts relative
    // outputs there.
    const fs::path folder = fs::temp_directory_path() / ("lagmonitor-bench-" + std::to_string(std::random_device {}()));
    fs::create_directories(folder);
    fs::current_path(folder);
    const fs::path temp_log = folder / lagmonitor::kTempLogName;

    // A fixed time text gives every line the same length in every run, matching the "12:00:05 - "
    // added at 596.
    lagmonitor::LogWriter log(
        temp_log, [] { return std::string("12:00:05"); }, "BenchmarkPassword");
    // Pings and bandwidth samples write through this adapter into the same log.
    const auto write = [&](const std::string& message, const std::string& prefix) { log.addtofile(message, prefix); };
    lagmonitor::PingSeries pings(write);
    lagmonitor::BandwidthMeter meter(write);

    // The children stay alive for the tick measurements and are ended at 597, before the hour
    // logs.
    const std::vector<pid_t> children = FillProcessTable(500);
    const std::size_t processes = platform::SnapshotProcessNames().value_or(std::vector<std::string> {}).size();
    std::printf("running processes: %zu\n", processes);

    Report("ping series (3 echoes to 127.0.0.1, 3 lines)", 50, [&] { (void)pings.ping("127.0.0.1", 3); });
    Report("bandwidth sample (interface table, 2 lines)", 200, [&] { meter.bandwidthcheck(2, 1); });
    Report("process line (snapshot, sort, 1 line)", 50, [&] { log.addtofile(lagmonitor::TakeProcessLine(), "f: "); });
    Report("whole tick", 50, [&] {
        (void)pings.ping("127.0.0.1", 3);
        for (int n = 1; n <= 4; ++n)
            meter.bandwidthcheck(n, 1);
        log.addtofile(lagmonitor::TakeProcessLine(), "f: ");
    });
    const std::string process_line = lagmonitor::TakeProcessLine();
    std::printf("process line: %zu bytes plain, %zu bytes stored\n", process_line.size(),
        lagmonitor::encryption("f: 12:00:05 - " + process_line).size());
    EndChildren(children);

    // A one-hour log: 120 ticks of 3 ping, 6 bandwidth and 1 process line;
    // first with a short process list that makes about 500 KB, then with
    // the 500 processes above.
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("process" + std::to_string(i) + ".exe");
    CloseOneHourLog(log, lagmonitor::ProcessLine(names), "12 processes");
    CloseOneHourLog(log, process_line, "500 processes");

    // Leaves the folder before removing it, since it is still the current directory.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
