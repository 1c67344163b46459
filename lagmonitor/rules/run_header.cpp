/*
 * Builds the status lines that open a run, in a fixed order. One numbered line per adapter stands
 * between the opponent's IP and the chosen adapter. Also gives the first log name of a match.
 */
#include "lagmonitor/rules/run_header.h"

namespace lagmonitor {

std::vector<std::string> HeaderLines(const RunFacts& facts)
{
    std::vector<std::string> lines {
        "Log " + std::string(facts.resume ? "resume" : "start") + " - " + facts.actual_time,
        "NTP-Server: " + facts.time_server,
        kVersionText,
        "Mode: default",
        "Language: International",
        "Match-ID: " + facts.match_id,
        "Opponent IP: " + facts.opponent_ip,
    };
    // Adapters are numbered from 1, to match the 1-based chosen_row, so three rows give "Adapter
    // #1" to "Adapter #3". chosen_row is not checked against the number of rows.
    for (std::size_t k = 0; k < facts.adapter_rows.size(); ++k)
        lines.push_back("Adapter #" + std::to_string(k + 1) + ": " + facts.adapter_rows[k]);
    lines.push_back("Chosen Adapter: #" + std::to_string(facts.chosen_row)
        + (facts.automatic ? " *** Adapter chosen AUTOMATICALLY ***" : " *** Adapter chosen MANUALLY ***"));
    lines.push_back("Own Internet IP: " + facts.own_ip);
    return lines;
}

std::string FirstLogName(const std::string& match_id)
{
    // Match-ID "42" gives "42_1.pgr", the name from which nextlogname looks for a free one.
    return match_id + "_1.pgr";
}

} // namespace lagmonitor
