#pragma once

#include "common/game_access.h"
#include "patcher/match_watch.h"
#include "platform/daytime_client.h"
#include "platform/http_client.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace patcher {

// The four report files, in the order the archive holds them.
inline constexpr const char* kReportFiles[] = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };

// Writes the match report of a watched match that the game shows as over:
// gathers the facts, writes the four files into the current folder, packs
// them into the archive named after the local time (the next free name when
// that is taken) and deletes them once the archive is made. A report whose
// archive cannot be made is kept aside until a later report or start packs
// it (kept_reports.h); the kept reports are packed first. Keeps one HTTP and
// one daytime client for the program's run, so a switch to the fallback
// daytime server lasts.
class MatchReportWriter {
public:
    struct Seams {
        // Blocks for the pause before the end marker is read.
        std::function<void(std::uint32_t)> pause;
        // The moment the report is dated.
        std::function<std::time_t()> now;
    };

    static constexpr std::uint32_t kPauseBeforeEndMarkerMs = 5000;

    MatchReportWriter();
    explicit MatchReportWriter(Seams seams);

    // Sets PingStage to 0 first, EndKind on the way and MatchPhase to 2 last.
    // Throws std::runtime_error when a report file cannot be written; then
    // MatchPhase stays as it was.
    void Write(common::GameWindow window, MatchWatch& watch);

    // The archive name that the last report took, or, when its archive could
    // not be made, the free name it tried.
    const std::string& lastArchiveName() const { return lastArchiveName_; }

private:
    Seams seams_;
    platform::HttpClient http_;
    platform::DaytimeClient daytime_;
    std::string lastArchiveName_;
};

} // namespace patcher
