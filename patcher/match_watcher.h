#pragma once

#include "patcher/match_watch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace patcher {

// What the watcher does to the outside world at the points of the match clock
// where it acts.
struct WatchActions {
    // The names of the running processes, one per line.
    std::function<std::vector<std::string>()> listProcesses;
    // One ping of the ping target: the milliseconds to keep (0 without a
    // reply, 10000 after an error).
    std::function<std::int32_t()> ping;
    // The match report; sets PingStage to 0 first and MatchPhase to 2 last.
    std::function<void()> report;
};

// The decisions of the match watcher for one pass, given the match state K
// and the match clock L (seconds) that the pass read from the game. All
// comparisons are strict, on signed integers.
class MatchWatcher {
public:
    // The match phase and the reset of the snapshot stage.
    static void UpdatePhase(MatchWatch& watch, std::int32_t state, std::int32_t clock);

    // The snapshots that are due, one after another in the same pass: a watch
    // that begins late takes several at once. Each snapshot replaces its list,
    // pings into PingTimes[PingStage] and then advances PingStage.
    static void TakeDueSnapshots(
        MatchWatch& watch, std::int32_t state, std::int32_t clock, const WatchActions& actions);

    // The report of a watched match that the game shows as over.
    static void ReportWhenOver(MatchWatch& watch, std::int32_t state, const WatchActions& actions);
};

} // namespace patcher
