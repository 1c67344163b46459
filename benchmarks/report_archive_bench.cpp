// Figures for the match report's archive: packing the four report files of a
// match with the largest process lists (1024 processes per snapshot), the
// archiver's throughput and memory on one large file at levels 7 and 0, and
// a folder of many small files with a FIFO among them.
#include "benchmarks/timing_stats.h"
#include "patcher/report_lines.h"
#include "patcher/zip_obj.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long MaxRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void WriteReportFiles()
{
    patcher::MatchFacts facts;
    facts.systemTime = "15.04.2007 01:51:43";
    facts.internetTime = "07-04-14 23:51:40";
    facts.homeName = std::string(50, 'H');
    facts.awayName = std::string(50, 'A');
    facts.userName = "Tarrow";
    std::ofstream("match.lst", std::ios::binary) << patcher::MatchListText(patcher::ComposeReportLines(facts));
    std::vector<std::string> processes;
    for (int i = 0; i < 1024; ++i)
        processes.push_back("process-name-" + std::to_string(i) + ".exe");
    for (const char* name : { "processes.lst", "processes1.lst", "processes2.lst" })
        std::ofstream(name, std::ios::binary) << patcher::ProcessListText(processes);
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "report-archive-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    fs::current_path(folder);

    WriteReportFiles();
    std::vector<double> times;
    for (int run = 0; run < 50; ++run) {
        std::vector<std::string> list { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };
        patcher::TZipObj zip;
        const auto start = Clock::now();
        const int result = zip.ZipFiles(list, "15.04.2007_01.51.43.lps", 7, false);
        times.push_back(Ms(Clock::now() - start));
        if (result != 0)
            return 1;
        // An archive is never replaced: the next run needs the name free.
        fs::remove("15.04.2007_01.51.43.lps");
    }
    const benchmarks::TimingStats stats = benchmarks::Summarise(times);
    std::printf(
        "report archive (4 files, 3 x 1024 processes, %ju bytes in): median %.2f ms, max %.2f ms over %zu runs\n",
        static_cast<std::uintmax_t>(fs::file_size("match.lst") + 3 * fs::file_size("processes.lst")), stats.median,
        stats.max, times.size());

    // 64 MiB of text-like bytes: compressible, but not trivially.
    {
        std::mt19937 random(7);
        std::string block(1 << 20, ' ');
        std::ofstream out("big.bin", std::ios::binary);
        for (int mib = 0; mib < 64; ++mib) {
            for (char& c : block)
                c = static_cast<char>('a' + random() % 16);
            out << block;
        }
    }
    const double mib = 64.0;
    for (const int level : { 7, 0 }) {
        std::vector<std::string> list { "big.bin" };
        patcher::TZipObj zip;
        const long rssBefore = MaxRssKiB();
        const auto start = Clock::now();
        if (zip.ZipFiles(list, "big.zip", level, false) != 0)
            return 1;
        const double ms = Ms(Clock::now() - start);
        std::printf("64 MiB file at level %d: %.0f ms, %.1f MiB/s, archive %.1f MiB, peak RSS growth %ld KiB\n", level,
            ms, mib / (ms / 1000.0), static_cast<double>(fs::file_size("big.zip")) / (1 << 20),
            MaxRssKiB() - rssBefore);
        fs::remove("big.zip");
    }

    // A folder of 3,000 small files with a FIFO among them, which the
    // archiver passes over without opening it.
    fs::create_directory("many");
    for (int i = 0; i < 3000; ++i)
        std::ofstream("many/file" + std::to_string(i) + ".txt", std::ios::binary) << "line " << i << "\r\n";
    if (mkfifo("many/pipe", 0600) != 0)
        return 1;
    {
        std::vector<std::string> list { (folder / "many").string() };
        patcher::TZipObj zip;
        const auto start = Clock::now();
        if (zip.ZipFiles(list, (folder / "many.zip").string(), 7, false) != 0)
            return 1;
        std::printf("folder of 3000 files and a FIFO: %.0f ms, %zu entries\n", Ms(Clock::now() - start), list.size());
    }

    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
}
