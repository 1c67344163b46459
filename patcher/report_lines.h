#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace patcher {

// What the match report says about a match, gathered at its end.
struct MatchFacts {
    std::string systemTime;
    std::string internetTime;
    std::string homeName;
    std::string awayName;
    std::int32_t homeGoals = 0;
    std::int32_t awayGoals = 0;
    std::int32_t clock = 0; // seconds on the match clock
    int endKind = 2; // 1: played out, 2: ended otherwise
    std::int32_t difficulty = 0;
    std::int32_t speed = 0;
    std::int32_t length = 0; // minutes per half
    std::string ip;
    std::array<std::int32_t, 3> pingTimes {};
    std::string userName;
};

using ReportLines = std::array<std::string, 9>;

// "Slow", "Normal", "Faster"; empty for any other value.
std::string SpeedName(std::int32_t speed);
// "Beginner", "Amateur", "Pro", "World-Class", "Uber"; empty for any other value.
std::string DifficultyName(std::int32_t difficulty);
// 1 when the game's end marker is exactly 14000.0, else 2 (also without a value).
int EndKindOf(std::optional<float> endMarker);

// The nine lines of the report, unencoded. A control byte of any text in
// them (a line end, a tab) shows as "?".
ReportLines ComposeReportLines(const MatchFacts& facts);

// The MD5 of the nine lines joined without separators, as 16 lower-case hex
// pairs each followed by a blank.
std::string DigestLine(const ReportLines& lines);

// The content of "match.lst": each line in Base64, then the digest line,
// every line ended by CR LF.
std::string MatchListText(const ReportLines& lines);

// The content of a process list file: each name in Base64, ended by CR LF;
// a control byte in a name shows as "?".
std::string ProcessListText(const std::vector<std::string>& names);

} // namespace patcher
