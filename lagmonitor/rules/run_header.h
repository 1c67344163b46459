#pragma once

#include <string>
#include <vector>

// The status lines that open every monitoring run, in the order the league's
// reader expects them (each written with the prefix "s: ").
namespace lagmonitor {

inline constexpr const char* kVersionText = "Version: 1.8";

struct RunFacts {
    bool resume = false; // the temporary log already existed
    std::string actual_time; // the date-and-time text of a time-server reading
    std::string time_server; // the server that answered
    std::string match_id;
    std::string opponent_ip;
    std::vector<std::string> adapter_rows;
    int chosen_row = 1; // 1-based
    bool automatic = false;
    std::string own_ip;
};

std::vector<std::string> HeaderLines(const RunFacts& facts);

// The first part of the encrypted log's name: the Match-ID and "_1.pgr".
std::string FirstLogName(const std::string& match_id);

} // namespace lagmonitor
