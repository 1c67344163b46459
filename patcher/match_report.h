#pragma once

#include "common/game_access.h"
#include "patcher/match_watch.h"
#include "platform/clock.h"

#include <cstdint>
#include <functional>

namespace patcher {

// What the report needs from the patch run besides the watcher's state.
struct MatchReportContext {
    // The game window that the run found and keeps; every read of the report
    // goes through it.
    common::GameWindow gameWindow = 0;
    // Blocks for the given milliseconds (the pause before the end marker is
    // read); tests replace it so they need not wait.
    std::function<void(std::uint32_t)> pause = platform::SleepMs;
};

// The match report of a watched match that the game shows as over. Called by
// the pass of the patch loop, with the program's folder already the current
// folder. Sets PingStage to 0 first, EndKind on the way and MatchPhase to 2
// last; reads PingTimes and Snapshots and leaves them as they are.
// Throws std::runtime_error when a report file cannot be written: the patch
// run then ends with the error shown, and MatchPhase stays 1.
void WriteMatchReport(const MatchReportContext& context, MatchWatch& watch);

} // namespace patcher
