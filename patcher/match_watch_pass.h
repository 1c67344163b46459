#pragma once

#include "common/game_access.h"
#include "patcher/match_report_writer.h"
#include "patcher/match_watch.h"
#include "platform/icmp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace patcher {

// The match watch of the full edition's pass: reads the match state and clock,
// keeps the match phase, makes the program's folder the current folder, takes
// the snapshots that are due and writes the report of a match that is over.
class MatchWatchPass {
public:
    struct Options {
        // The folder the report files land in; the program's own folder
        // unless a test says otherwise.
        std::filesystem::path programFolder;
        // The host each snapshot pings; the setting PingTargetHost unless a
        // test says otherwise.
        std::string pingTarget;
        std::uint32_t pingWaitMs = 5000;
        // Handed to the report for its pause (blocks for the given ms).
        std::function<void(std::uint32_t)> pause;
    };

    // Made at the program's start: makes the program's folder the current
    // folder and packs the reports that an earlier run left there unpacked.
    MatchWatchPass();
    explicit MatchWatchPass(Options options);

    // Steps of one pass after the settings are kept. Throws what the report
    // throws.
    void Run(common::GameWindow window);

    MatchWatch& watch() { return watch_; }
    const MatchWatch& watch() const { return watch_; }

private:
    std::int32_t Ping();

    Options options_;
    MatchWatch watch_;
    platform::IcmpClient icmp_;
    // One writer for the program's run: its daytime client remembers a
    // switch to the fallback server.
    MatchReportWriter reportWriter_;
};

} // namespace patcher
