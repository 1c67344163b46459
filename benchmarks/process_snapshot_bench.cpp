// What the lag monitor's process line costs when other programs have long
// first arguments: the snapshot of every process's name, and the whole
// process line (snapshot, cleaning, sorting), with 1,000 extra processes of
// short names and with 1,000 whose first argument is the longest the kernel
// takes (128 KiB with its zero). Both in one run, taking turns, so the
// machine's other processes and its load weigh on both alike; the minimum is
// the figure a busy machine disturbs least.
#include "benchmarks/timing_stats.h"
#include "lagmonitor/measure/process_line.h"
#include "platform/process_list.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kProcesses = 1000;
constexpr int kTurns = 3;
constexpr int kRounds = 10;
// The kernel takes one argument of at most 32 pages, its zero included.
constexpr std::size_t kLongestArgument = 32 * 4096 - 1;

// Sleeping processes whose first arguments are the given texts; ended when
// the object goes.
class Sleepers {
public:
    explicit Sleepers(const std::function<std::string(int)>& firstArgument)
    {
        for (int i = 0; i < static_cast<int>(kProcesses); ++i) {
            std::vector<std::string> args = { firstArgument(i), "600" };
            std::vector<char*> argv = { args[0].data(), args[1].data(), nullptr };
            pid_t pid = -1;
            if (::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv.data(), environ) == 0)
                pids_.push_back(pid);
        }
        // The spawn returns before the kernel has set the new program's
        // arguments; until then they read as empty.
        for (const pid_t pid : pids_)
            while (std::ifstream("/proc/" + std::to_string(pid) + "/cmdline").peek() == EOF)
                ::usleep(100);
    }
    ~Sleepers()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }
    std::size_t size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

// The timings of one kind of processes, gathered over the turns.
struct Timings {
    std::vector<double> snapshot;
    std::vector<double> line;
    std::size_t names = 0;
    std::size_t lineBytes = 0;
};

void Measure(Timings& timings)
{
    timings.names = platform::SnapshotProcessNames().value_or(std::vector<std::string> {}).size();
    for (const double ms : benchmarks::TimeEachMs(kRounds, [] { (void)platform::SnapshotProcessNames(); }))
        timings.snapshot.push_back(ms);
    for (const double ms :
        benchmarks::TimeEachMs(kRounds, [&] { timings.lineBytes = lagmonitor::TakeProcessLine().size(); }))
        timings.line.push_back(ms);
}

void Print(const char* label, const Timings& t)
{
    const benchmarks::TimingStats snapshot = benchmarks::Summarise(t.snapshot);
    const benchmarks::TimingStats line = benchmarks::Summarise(t.line);
    std::printf("%s (%zu names listed, line %zu bytes)\n", label, t.names, t.lineBytes);
    std::printf(
        "  snapshot      min %8.2f ms   median %8.2f ms   p95 %8.2f ms\n", snapshot.min, snapshot.median, snapshot.p95);
    std::printf("  process line  min %8.2f ms   median %8.2f ms   p95 %8.2f ms\n", line.min, line.median, line.p95);
}

double Ratio(const std::vector<double>& a, const std::vector<double>& b, double benchmarks::TimingStats::*figure)
{
    return benchmarks::Summarise(a).*figure / benchmarks::Summarise(b).*figure;
}

} // namespace

int main()
{
    Timings plain;
    Timings long_arguments;
    for (int turn = 0; turn < kTurns; ++turn) {
        {
            const Sleepers sleepers([](int i) { return "short" + std::to_string(i) + ".exe"; });
            if (sleepers.size() != kProcesses)
                return 1;
            Measure(plain);
        }
        {
            const Sleepers sleepers([](int i) {
                std::string argument(kLongestArgument, 'x');
                const std::string name = "/long" + std::to_string(i) + ".exe";
                argument.replace(argument.size() - name.size(), name.size(), name);
                return argument;
            });
            if (sleepers.size() != kProcesses)
                return 1;
            Measure(long_arguments);
        }
    }
    std::printf("%d turns of %d rounds each\n", kTurns, kRounds);
    Print("1,000 processes with short names", plain);
    Print("1,000 processes with 128 KiB first arguments", long_arguments);
    std::printf("long against short: snapshot %.2f times (median) %.2f times (min), "
                "process line %.2f times (median) %.2f times (min)\n",
        Ratio(long_arguments.snapshot, plain.snapshot, &benchmarks::TimingStats::median),
        Ratio(long_arguments.snapshot, plain.snapshot, &benchmarks::TimingStats::min),
        Ratio(long_arguments.line, plain.line, &benchmarks::TimingStats::median),
        Ratio(long_arguments.line, plain.line, &benchmarks::TimingStats::min));
    return 0;
}
