/*
 * Checks the match watcher one pass at a time. Each pass runs the phase update, the due snapshots
 * and the end-of-match report, in that order, on one shared MatchWatch. The actions passed in
 * count their calls. A table drives single passes across the clock thresholds from chosen phase
 * and stage values. Two further tests follow one watch through several passes, checking which list
 * and ping land in which slot and that a match is reported only once.
 */
#include "patcher/match_watcher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace patcher {
namespace {

// Counts what the watcher does and gives each snapshot and ping its own
// recognisable result.
struct Recorder {
    int snapshots = 0;
    int pings = 0;
    int reports = 0;

    WatchActions Actions()
    {
        // The n-th process listing yields "list" plus n and the n-th ping yields 100 plus n, so
        // list3 beside ping time 103 marks the third call of each.
        return WatchActions {
            .listProcesses = [this] { return std::vector<std::string> { "list" + std::to_string(++snapshots) }; },
            .ping = [this] { return 100 + ++pings; },
            .report =
                [this, watchPtr = &watch] {
                    // The report action itself sets stage 0 and phase 2, so a row's after-values
                    // of phase 2 and stage 0 come from here. Phase 2 is also what keeps a later
                    // pass with state 2 from reporting again.
                    ++reports;
                    watchPtr->PingStage = 0;
                    watchPtr->MatchPhase = 2;
                },
        };
    }

    // One pass's watch steps, in the pass's order.
    void Pass(std::int32_t state, std::int32_t clock)
    {
        // Built fresh for each pass; the lambdas reach the counters and the watch through this
        // Recorder, which must outlive the pass.
        const WatchActions actions = Actions();
        // UpdatePhase runs first so a watch that starts in this pass can already take its due
        // snapshots: phase 0 at clock 3000 becomes phase 1 and takes snapshots 1 and 2 in the same
        // pass.
        MatchWatcher::UpdatePhase(watch, state, clock);
        MatchWatcher::TakeDueSnapshots(watch, state, clock, actions);
        MatchWatcher::ReportWhenOver(watch, state, actions);
    }

    MatchWatch watch;
};

struct PassCase {
    const char* what;
    int phaseBefore, stageBefore;
    std::int32_t state, clock;
    int phaseAfter, stageAfter;
    int snapshots;
    int reports;
};

// The rows show these rules for state 0: a clock of 2 to 119 resets phase and stage, and above 180
// phase 0 (or 2) becomes 1. Snapshots fall due past 300, 2400 and 5100. Past 5200 the stage goes
// back to 0; with state 0 all three are taken again, while state 1 only resets. Only state 2 with
// phase 1 reports.
constexpr std::array kPassCases = {
    PassCase { "clock 1 changes nothing", 1, 2, 0, 1, 1, 2, 0, 0 },
    PassCase { "clock 2 begins a new match", 1, 2, 0, 2, 0, 0, 0, 0 },
    PassCase { "clock 119 begins a new match", 2, 3, 0, 119, 0, 0, 0, 0 },
    PassCase { "clock 120 changes nothing", 0, 0, 0, 120, 0, 0, 0, 0 },
    PassCase { "clock 180 changes nothing", 0, 0, 0, 180, 0, 0, 0, 0 },
    PassCase { "clock 181 starts the watch", 0, 0, 0, 181, 1, 0, 0, 0 },
    PassCase { "clock 181 with state 1 starts nothing", 0, 0, 1, 181, 0, 0, 0, 0 },
    PassCase { "clock 300 takes no snapshot", 1, 0, 0, 300, 1, 0, 0, 0 },
    PassCase { "clock 301 takes snapshot 1", 1, 0, 0, 301, 1, 1, 1, 0 },
    PassCase { "clock 2400 takes no snapshot", 1, 1, 0, 2400, 1, 1, 0, 0 },
    PassCase { "clock 2401 takes snapshot 2", 1, 1, 0, 2401, 1, 2, 1, 0 },
    PassCase { "clock 5100 takes no snapshot", 1, 2, 0, 5100, 1, 2, 0, 0 },
    PassCase { "clock 5101 takes snapshot 3", 1, 2, 0, 5101, 1, 3, 1, 0 },
    PassCase { "clock 5200 keeps the stage", 1, 3, 0, 5200, 1, 3, 0, 0 },
    PassCase { "clock 5201 takes all three again", 1, 3, 0, 5201, 1, 3, 3, 0 },
    PassCase { "clock 5201 with state 1 only resets", 1, 3, 1, 5201, 1, 0, 0, 0 },
    PassCase { "a watch beginning at 3000 takes two", 0, 0, 0, 3000, 1, 2, 2, 0 },
    PassCase { "snapshot 1 already taken at 3000", 1, 1, 0, 3000, 1, 2, 1, 0 },
    PassCase { "snapshots wait for the watch", 0, 0, 0, 150, 0, 0, 0, 0 },
    PassCase { "state 2 with phase 0: no report", 0, 0, 2, 5400, 0, 0, 0, 0 },
    PassCase { "state 2 with phase 2: no report", 2, 3, 2, 5000, 2, 3, 0, 0 },
    PassCase { "state 2 with phase 1: the report", 1, 3, 2, 5000, 2, 0, 0, 1 },
    PassCase { "a reported match shown running again", 2, 0, 0, 200, 1, 0, 0, 0 },
    PassCase { "a negative clock changes nothing", 1, 2, 0, -400, 1, 2, 0, 0 },
};

TEST(MatchWatcher, OnePassAtEachThreshold)
{
    for (const PassCase& c : kPassCases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        recorder.watch.MatchPhase = c.phaseBefore;
        recorder.watch.PingStage = c.stageBefore;
        recorder.Pass(c.state, c.clock);
        EXPECT_EQ(recorder.watch.MatchPhase, c.phaseAfter);
        EXPECT_EQ(recorder.watch.PingStage, c.stageAfter);
        EXPECT_EQ(recorder.snapshots, c.snapshots);
        // Each snapshot comes with one ping, so both counts must equal the row's snapshot count.
        EXPECT_EQ(recorder.pings, c.snapshots);
        EXPECT_EQ(recorder.reports, c.reports);
    }
}

TEST(MatchWatcher, EachSnapshotFillsItsListAndPingEntry)
{
    Recorder recorder;
    recorder.Pass(0, 200);
    EXPECT_EQ(recorder.watch.Snapshots[0], std::vector<std::string> { "" });
    recorder.Pass(0, 3000); // snapshots 1 and 2 in one pass
    EXPECT_EQ(recorder.watch.Snapshots[0], std::vector<std::string> { "list1" });
    EXPECT_EQ(recorder.watch.Snapshots[1], std::vector<std::string> { "list2" });
    EXPECT_EQ(recorder.watch.Snapshots[2], std::vector<std::string> { "" });
    EXPECT_EQ(recorder.watch.PingTimes, (std::array<std::int32_t, 3> { 101, 102, 0 }));

    // From 5201 on every pass takes all three again, so the last such pass is
    // what the report sees.
    recorder.Pass(0, 5300);
    // Traced: two calls by 3000. At 5300 the stage is reset and list3 to list5 are taken; 5301
    // repeats this with list6 to list8. That gives 8 calls and ping times 106, 107 and 108.
    recorder.Pass(0, 5301);
    EXPECT_EQ(recorder.snapshots, 8);
    EXPECT_EQ(recorder.watch.Snapshots[0], std::vector<std::string> { "list6" });
    EXPECT_EQ(recorder.watch.Snapshots[2], std::vector<std::string> { "list8" });
    EXPECT_EQ(recorder.watch.PingTimes, (std::array<std::int32_t, 3> { 106, 107, 108 }));

    recorder.Pass(2, 5400);
    EXPECT_EQ(recorder.reports, 1);
    recorder.Pass(2, 5400);
    EXPECT_EQ(recorder.reports, 1) << "a match is reported once";
    // The report leaves the lists and times for the next match.
    EXPECT_EQ(recorder.watch.PingTimes, (std::array<std::int32_t, 3> { 106, 107, 108 }));
}

TEST(MatchWatcher, MatchEndingBeforeTheFirstSnapshotKeepsWhatWasThere)
{
    Recorder recorder;
    // Clock 250 starts the watch but stays below 301, so the report at 260 finds the lists and
    // times as a new MatchWatch holds them.
    recorder.Pass(0, 250);
    recorder.Pass(2, 260);
    EXPECT_EQ(recorder.reports, 1);
    EXPECT_EQ(recorder.snapshots, 0);
    EXPECT_EQ(recorder.watch.Snapshots[0], std::vector<std::string> { "" });
    EXPECT_EQ(recorder.watch.PingTimes, (std::array<std::int32_t, 3> {}));
}

} // namespace
} // namespace patcher
