// What one pass of the patch loop costs besides its 500 ms pause: the three
// settings and the match state and clock read from the game stand-in, a
// process snapshot with every running process named, and one echo to the
// loopback address.
#include "benchmarks/timing_stats.h"
#include "common/game_access.h"
#include "common/game_memory_map.h"
#include "patcher/process_snapshot.h"
#include "platform/icmp.h"
#include "platform/process_list.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/x/private_x_server.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void Report(const char* what, int rounds, const std::function<void()>& action)
{
    const benchmarks::TimingStats ms = benchmarks::Summarise(benchmarks::TimeEachMs(rounds, action));
    std::printf("%-44s median %8.3f ms   p95 %8.3f ms   max %8.3f ms\n", what, ms.median, ms.p95, ms.max);
}

} // namespace

int main()
{
    testsupport::PrivateXServer x;
    ::setenv("DISPLAY", x.display().c_str(), 1);
    {
        testsupport::GameStandIn game;
        const auto window = common::FindGameWindow();
        if (!window) {
            std::fprintf(stderr, "game stand-in not found\n");
            return 1;
        }
        namespace memory = common::game_memory;
        Report("pass accesses (3 settings, state, clock)", 400, [&] {
            for (std::uint32_t address :
                { memory::kStadium, memory::kGameSpeed, memory::kDifficulty, memory::kMatchState, memory::kMatchClock })
                (void)common::ReadGameInt(*window, address);
        });
        const std::size_t processes = platform::EnumProcessIds(1024).value_or(std::vector<int> {}).size();
        std::printf("running processes: %zu\n", processes);
        Report("process snapshot (enumerate and name all)", 100, [] { (void)patcher::TakeProcessSnapshot(); });
        platform::IcmpClient icmp(5000);
        Report("one echo to 127.0.0.1", 100, [&] { (void)icmp.Ping("127.0.0.1"); });
    }
    // The window layer keeps its display connection to the end of the
    // process; leave before the private X server goes, which it does with us.
    std::fflush(stdout);
    std::_Exit(0);
}
