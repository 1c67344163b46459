/*
 * Turns one pass's match state and clock into changes of MatchWatch. UpdatePhase keeps the phase
 * and snapshot stage. TakeDueSnapshots and ReportWhenOver then act on them through WatchActions.
 */
#include "patcher/match_watcher.h"

namespace patcher {
namespace {

constexpr std::int32_t kRunning = 0;
constexpr std::int32_t kOver = 2;

// Clock thresholds in seconds of game time; each is passed when the clock is
// above it.
constexpr std::int32_t kNewMatchAfter = 1;
constexpr std::int32_t kNewMatchBefore = 120;
constexpr std::int32_t kWatchAfter = 180;
constexpr std::int32_t kStageResetAfter = 5200;
constexpr std::int32_t kSnapshotAfter[3] = { 300, 2400, 5100 };

} // namespace

void MatchWatcher::UpdatePhase(MatchWatch& watch, std::int32_t state, std::int32_t clock)
{
    if (state == kRunning) {
        // A running clock from 2 to 119 seconds means a new match, so the watch forgets the old
        // one. For example, a clock of 60 clears phase 2, which the report left.
        if (clock > kNewMatchAfter && clock < kNewMatchBefore) {
            watch.MatchPhase = 0;
            watch.PingStage = 0;
        }
        if (clock > kWatchAfter)
            watch.MatchPhase = 1;
    }
    if (clock > kStageResetAfter)
        watch.PingStage = 0;
}

void MatchWatcher::TakeDueSnapshots(
    MatchWatch& watch, std::int32_t state, std::int32_t clock, const WatchActions& actions)
{
    if (state != kRunning || watch.MatchPhase != 1)
        return;
    for (int k = 0; k < 3; ++k) {
        // PingStage == k takes each snapshot only once per stage. With clock 2500 and stage 0,
        // snapshots 1 and 2 are both taken in this pass, leaving stage 2.
        if (clock > kSnapshotAfter[k] && watch.PingStage == k) {
            watch.Snapshots[static_cast<std::size_t>(k)] = actions.listProcesses();
            watch.PingTimes[static_cast<std::size_t>(k)] = actions.ping();
            watch.PingStage = k + 1;
        }
    }
}

void MatchWatcher::ReportWhenOver(MatchWatch& watch, std::int32_t state, const WatchActions& actions)
{
    if (state == kOver && watch.MatchPhase == 1)
        actions.report();
}

} // namespace patcher
