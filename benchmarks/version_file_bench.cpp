// What reading the lag monitor's version file costs, by the size of the
// answer: version files of "1\n" lines (every line a digit before a line
// feed, the hardest case for the old reading), and for the current reading
// also one line without any (searched whole). The old reading, which copied
// the text's head and tail at every digit before a line feed, runs beside the
// current one; at 16 MB it would run for hours, so its figure there is worked
// out from its 1 MB figure (its cost grows with the square of the size).
#include "benchmarks/timing_stats.h"
#include "lagmonitor/rules/update_check.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The reading as it was.
std::optional<lagmonitor::VersionFile> OldParseVersionFile(std::string_view body)
{
    lagmonitor::VersionFile file;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] >= '0' && body[i] <= '9' && body[i + 1] == '\n') {
            file.newversion = std::string(body.substr(0, i + 1));
            file.downloadurl = std::string(body.substr(i + 2));
        }
    }
    return file;
}

std::string VersionLines(std::size_t bytes)
{
    std::string body;
    body.reserve(bytes + 1);
    while (body.size() < bytes)
        body += "1\n";
    return body;
}

// The median of `rounds` readings, in microseconds; what they read is kept
// so the reading cannot be left out.
template <typename Parse> double MedianUs(int rounds, const std::string& body, Parse parse, std::size_t& kept)
{
    return benchmarks::Summarise(benchmarks::TimeEachMs(rounds,
                                     [&] {
                                         const std::optional<lagmonitor::VersionFile> file = parse(body);
                                         kept += file ? file->newversion.size() + file->downloadurl.size() + 1 : 0;
                                     }))
               .median
        * 1000.0;
}

struct Size {
    const char* label;
    std::size_t bytes;
};

} // namespace

int main()
{
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = 1024 * kKiB;
    const Size sizes[] = { { "4 KB (the most the check reads)", 4 * kKiB }, { "100 KB", 100 * kKiB }, { "1 MB", kMiB },
        { "16 MB (the HTTP client's own limit)", 16 * kMiB } };
    std::size_t kept = 0;

    std::printf("Version file of \"1\\n\" lines: median microseconds per reading\n");
    std::printf("%-38s %16s %14s\n", "size", "old", "new");
    double old1MiB = 0;
    double new100KiB = 0;
    double new16MiB = 0;
    for (const Size& size : sizes) {
        const std::string body = VersionLines(size.bytes);
        const int rounds = size.bytes <= 100 * kKiB ? 51 : (size.bytes <= kMiB ? 21 : 7);
        const double current = MedianUs(rounds, body, lagmonitor::ParseVersionFile, kept);
        const char* refused = lagmonitor::ParseVersionFile(body) ? "" : " (refused)";
        char old[32];
        if (size.bytes <= 4 * kKiB) {
            std::snprintf(old, sizeof old, "%.1f", MedianUs(51, body, OldParseVersionFile, kept));
        } else if (size.bytes <= 100 * kKiB) {
            std::snprintf(old, sizeof old, "%.0f", MedianUs(3, body, OldParseVersionFile, kept));
        } else if (size.bytes <= kMiB) {
            old1MiB = MedianUs(1, body, OldParseVersionFile, kept);
            std::snprintf(old, sizeof old, "%.0f", old1MiB);
        } else {
            const double scale = static_cast<double>(size.bytes) / static_cast<double>(kMiB);
            std::snprintf(old, sizeof old, "~%.0f*", old1MiB * scale * scale);
        }
        std::printf("%-38s %16s %14.3f%s\n", size.label, old, current, refused);
        if (size.bytes == 100 * kKiB)
            new100KiB = current;
        if (size.bytes == 16 * kMiB)
            new16MiB = current;
    }
    std::printf("* worked out from the old reading's 1 MB figure, not run\n");

    const std::string plain(4 * kKiB, 'x');
    std::printf("\n%-38s %16s %14.3f\n", "4 KB without a digit before a line feed", "",
        MedianUs(51, plain, lagmonitor::ParseVersionFile, kept));

    const double ratio = new16MiB / new100KiB;
    std::printf(
        "\nnew reading, 16 MB / 100 KB of lines: %.1f times (within 160: %s)\n", ratio, ratio <= 160.0 ? "yes" : "no");
    std::printf("(kept %zu bytes)\n", kept);
    return 0;
}
