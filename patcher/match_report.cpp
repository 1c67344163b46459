#include "patcher/match_report.h"

namespace patcher {

void WriteMatchReport(const MatchReportContext& context, MatchWatch& watch)
{
    (void)context;
    watch.PingStage = 0;
    // report body comes with the archive writer
    watch.MatchPhase = 2;
}

}  // namespace patcher
