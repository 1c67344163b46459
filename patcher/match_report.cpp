#include "patcher/match_report.h"

#include "patcher/match_report_writer.h"

namespace patcher {

void WriteMatchReport(const MatchReportContext& context, MatchWatch& watch)
{
    // One writer for the program's run: its daytime client remembers a
    // switch to the fallback server.
    static MatchReportWriter writer;
    writer.SetPause(context.pause);
    writer.Write(context.gameWindow, watch);
}

} // namespace patcher
