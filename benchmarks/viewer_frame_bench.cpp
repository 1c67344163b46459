// The work of one viewer frame without its two waits (refresh, record, keys,
// team names, labels, the pitch blit, 22 players as discs, the ball, the flip)
// against the 40 ms wait of the fastest speed step. Measured under SDL's dummy
// video driver (memory only) and on an X server (the flip sends the picture).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchmarks/timing_stats.h"
#include "platform/key_state.h"
#include "replay/demo_header.h"
#include "replay/demo_record.h"
#include "replay/viewer/playa.h"
#include "tests/support/x/private_x_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 600;
constexpr double kFastestWaitMs = 40.0;

void NoWait(Uint32) { }

std::string Demo(int records)
{
    replay::DemoHeader header;
    header.hostName = "Anna";
    header.clientName = "Bert";
    header.session.numbers = { 3, 12, 4, 11, 2, 25, 36, 44, 50 };
    std::string text = header.Format();
    for (int r = 0; r < records; ++r) {
        replay::DemoRecord record;
        record.clock = r + 1;
        record.homeGoals = r / 200;
        record.awayGoals = r / 300;
        record.homeTeamId = 3;
        record.awayTeamId = 5;
        record.ballHeight = static_cast<float>(r % 50);
        record.ball = { static_cast<float>((r * 37) % 6000 - 3000), static_cast<float>((r * 23) % 3000 - 1500) };
        for (std::size_t p = 0; p < record.players.size(); ++p) {
            const float spread = static_cast<float>((r + 7 * static_cast<int>(p)) % 400);
            record.players[p] = { (150.0f - 30.0f * static_cast<float>(p % 11)) * 10.0f + spread,
                (p < 11 ? -1000.0f : 1000.0f) + spread };
        }
        text += record.Format();
    }
    return text;
}

void Measure(const char* driver)
{
    if (!init() || !load_files() || !start_replay()) {
        std::fprintf(stderr, "%s: the viewer did not start: %s\n", driver, SDL_GetError());
        std::exit(1);
    }
    const std::vector<double> ms = benchmarks::TimeEachMs(kFrames, [] { play_frame(); });
    clean_up();
    const auto slowest = std::max_element(ms.begin(), ms.end()) - ms.begin();
    const benchmarks::TimingStats stats = benchmarks::Summarise(ms);
    std::printf("%-6s frame work: mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms; "
                "%.1f%% of the 40 ms step wait (mean); slowest: frame %ld\n",
        driver, stats.mean, stats.median, stats.p99, stats.max, 100.0 * stats.mean / kFastestWaitMs,
        static_cast<long>(slowest + 1));
}

} // namespace

int main()
{
    // Started first so it goes last: the key state's display connection is
    // closed at exit, before the server stops.
    static testsupport::PrivateXServer x;
    const fs::path folder = fs::temp_directory_path() / ("viewer_frame_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* name : { "background.png", "ball.png", "jubel.wav", "verdana.ttf" })
        fs::copy_file(fs::path(VIEWER_DATA_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
    std::ofstream(folder / "Match.f07d", std::ios::binary) << Demo(kFrames);
    fs::current_path(folder);
    wait_ms = NoWait;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::printf("%d frames of a %d-record demo, waits left out\n", kFrames, kFrames);
    // In memory: no display, so no keys are asked of any.
    ::unsetenv("DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SetKeyStateSource([](int) { return false; });
    Measure("dummy");

    // On the X server, the keys read from its keymap as in the real program.
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    platform::SetKeyStateSource({});
    Measure("x11");
    fs::remove_all(folder);
    return 0;
}
