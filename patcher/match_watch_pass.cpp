#include "patcher/match_watch_pass.h"

#include "common/game_memory_map.h"
#include "patcher/kept_reports.h"
#include "patcher/match_watcher.h"
#include "patcher/process_snapshot.h"
#include "platform/executable_path.h"
#include "platform/settings.h"

#include <system_error>

namespace patcher {

MatchWatchPass::MatchWatchPass()
    : MatchWatchPass(Options {})
{
}

MatchWatchPass::MatchWatchPass(Options options)
    : options_(std::move(options))
    , icmp_(options_.pingWaitMs)
    , reportWriter_(MatchReportWriter::Seams { options_.pause, {} })
{
    if (options_.programFolder.empty())
        options_.programFolder = platform::ExecutableFolder();
    if (options_.pingTarget.empty())
        options_.pingTarget = platform::settings::Get("PingTargetHost");

    // What an earlier run could not pack is packed at the start where it can
    // be: its kept reports, and list files that it left beside the program.
    std::error_code error;
    std::filesystem::current_path(options_.programFolder, error);
    if (error)
        return;
    watch_.ReportFilesKept = !KeepListFiles();
    PackKeptReports();
}

void MatchWatchPass::Run(common::GameWindow window)
{
    namespace memory = common::game_memory;
    const std::optional<std::int32_t> state = common::ReadGameInt(window, memory::kMatchState);
    const std::optional<std::int32_t> clock = common::ReadGameInt(window, memory::kMatchClock);
    if (state && clock)
        MatchWatcher::UpdatePhase(watch_, *state, *clock);

    // Every pass, so that the report files land beside the program.
    std::error_code ignored;
    std::filesystem::current_path(options_.programFolder, ignored);

    if (!state || !clock)
        return;
    const WatchActions actions {
        .listProcesses = TakeProcessSnapshot,
        .ping = [this] { return Ping(); },
        .report = [this, window] { reportWriter_.Write(window, watch_); },
    };
    MatchWatcher::TakeDueSnapshots(watch_, *state, *clock, actions);
    MatchWatcher::ReportWhenOver(watch_, *state, actions);
}

std::int32_t MatchWatchPass::Ping()
{
    return PingTimeOf(icmp_.Ping(options_.pingTarget));
}

} // namespace patcher
