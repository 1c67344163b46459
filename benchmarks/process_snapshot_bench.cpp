// What the lag monitor's process line costs when other programs have long
// first arguments: the snapshot of every process's name, and the whole
// process line (snapshot, cleaning, sorting), with 1,000 extra processes of
// short names and then with 1,000 whose first argument is the longest the
// kernel takes (128 KiB with its zero). Both in one run, so the machine's
// other processes are the same for both.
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

constexpr int kProcesses = 1000;
constexpr int kRounds = 20;
// The kernel takes one argument of at most 32 pages, its zero included.
constexpr std::size_t kLongestArgument = 32 * 4096 - 1;

// Sleeping processes whose first arguments are the given texts; ended when
// the object goes.
class Sleepers {
public:
    explicit Sleepers(const std::function<std::string(int)>& firstArgument)
    {
        for (int i = 0; i < kProcesses; ++i) {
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

struct Figures {
    benchmarks::TimingStats snapshot;
    benchmarks::TimingStats line;
    std::size_t names = 0;
    std::size_t lineBytes = 0;
};

Figures Measure()
{
    Figures figures;
    figures.names = platform::SnapshotProcessNames().value_or(std::vector<std::string> {}).size();
    figures.snapshot
        = benchmarks::Summarise(benchmarks::TimeEachMs(kRounds, [] { (void)platform::SnapshotProcessNames(); }));
    figures.line = benchmarks::Summarise(
        benchmarks::TimeEachMs(kRounds, [&] { figures.lineBytes = lagmonitor::TakeProcessLine().size(); }));
    return figures;
}

void Print(const char* label, std::size_t started, const Figures& f)
{
    std::printf("%s (%zu started, %zu names listed, line %zu bytes)\n", label, started, f.names, f.lineBytes);
    std::printf("  snapshot      median %9.2f ms   p95 %9.2f ms   max %9.2f ms\n", f.snapshot.median, f.snapshot.p95,
        f.snapshot.max);
    std::printf(
        "  process line  median %9.2f ms   p95 %9.2f ms   max %9.2f ms\n", f.line.median, f.line.p95, f.line.max);
}

} // namespace

int main()
{
    Figures plain;
    Figures long_arguments;
    std::size_t started = 0;
    {
        const Sleepers sleepers([](int i) { return "short" + std::to_string(i) + ".exe"; });
        started = sleepers.size();
        plain = Measure();
        Print("1,000 processes with short names", started, plain);
    }
    {
        const Sleepers sleepers([](int i) {
            std::string argument(kLongestArgument, 'x');
            const std::string name = "long" + std::to_string(i) + ".exe";
            argument.replace(argument.size() - name.size(), name.size(), name);
            argument[argument.size() - name.size() - 1] = '/';
            return argument;
        });
        started = sleepers.size();
        long_arguments = Measure();
        Print("1,000 processes with 128 KiB first arguments", started, long_arguments);
    }
    std::printf("long against short: snapshot %.2f times, process line %.2f times\n",
        long_arguments.snapshot.median / plain.snapshot.median, long_arguments.line.median / plain.line.median);
    return 0;
}
