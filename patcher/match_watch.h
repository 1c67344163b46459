#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace patcher {

// What the full edition knows about the match in the game. Lives as long as
// the program and survives the end of a patch run and a new "Install Patch",
// so a match that is running while the patch is removed and installed again is
// still watched and reported.
struct MatchWatch {
    // 0: no match being watched; 1: a running match is being watched;
    // 2: the watched match has been reported.
    int MatchPhase = 0;
    // How far the snapshots of the current match have got: 0 before snapshot 1,
    // k after snapshot k.
    int PingStage = 0;
    // Round trips of the pings of snapshots 1, 2, 3 in ms: 0 when no reply came
    // in time, 10000 when the ping failed with an error.
    std::array<std::int32_t, 3> PingTimes {};
    // 1 when the game's end marker said the match was played out, else 2; set
    // by the match report.
    int EndKind = 0;
    // The process lists of snapshots 1, 2, 3 (the hidden boxes Memo1..Memo3),
    // one process name per line in the order the system lists them. Each holds
    // one empty line until its snapshot is first taken.
    std::array<std::vector<std::string>, 3> Snapshots { { { "" }, { "" }, { "" } } };
    // Set when the list files in the program's folder are a report whose
    // archive could not be made and that could not be put aside either: they
    // are the only copy of that report, closing leaves them, and the next
    // report puts them aside before it writes its own.
    bool ReportFilesKept = false;
};

} // namespace patcher
