#include "patcher/report_lines.h"

#include "platform/ascii_text.h"
#include "platform/codec.h"

namespace patcher {
namespace {

// The report shows texts from outside (process names, the IP page, the
// daytime answer, team and user names) as they came, but without a control
// byte: a line end inside one would show a reader of the decoded report a
// line that the report never wrote.
std::string OneLine(std::string_view text)
{
    return platform::ReplaceControlBytes(text, '?');
}

} // namespace

std::string SpeedName(std::int32_t speed)
{
    switch (speed) {
    case 0:
        return "Slow";
    case 1:
        return "Normal";
    case 2:
        return "Faster";
    default:
        return {};
    }
}

std::string DifficultyName(std::int32_t difficulty)
{
    switch (difficulty) {
    case 0:
        return "Beginner";
    case 1:
        return "Amateur";
    case 2:
        return "Pro";
    case 3:
        return "World-Class";
    case 4:
        return "Uber";
    default:
        return {};
    }
}

int EndKindOf(std::optional<float> endMarker)
{
    return endMarker && *endMarker == 14000.0f ? 1 : 2;
}

ReportLines ComposeReportLines(const MatchFacts& facts)
{
    const auto& t = facts.pingTimes;
    // Summed wide so that no ping times can overflow; division truncates toward zero.
    const std::int64_t average = (std::int64_t { t[0] } + t[1] + t[2]) / 3;
    ReportLines lines {
        "Systemtime: " + facts.systemTime,
        "Internettime: " + facts.internetTime,
        "Home: " + facts.homeName + "  " + std::to_string(facts.homeGoals) + " Goals",
        "Away: " + facts.awayName + "  " + std::to_string(facts.awayGoals) + " Goals",
        "Game ended after " + std::to_string(facts.clock) + (facts.endKind == 1 ? " seconds" : " seconds **"),
        "Difficulty: " + DifficultyName(facts.difficulty) + " | Speed: " + SpeedName(facts.speed) + " | Length: 2x"
            + std::to_string(facts.length) + " mins",
        "IP Address: " + facts.ip,
        "Ping: " + std::to_string(t[0]) + " ms | " + std::to_string(t[1]) + " ms | " + std::to_string(t[2])
            + " ms | Average = " + std::to_string(average) + "ms",
        facts.userName,
    };
    for (std::string& line : lines)
        line = OneLine(line);
    return lines;
}

std::string DigestLine(const ReportLines& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : platform::codec::Md5(joined)) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
        out += ' ';
    }
    return out;
}

std::string MatchListText(const ReportLines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += platform::codec::Base64Encode(line) + "\r\n";
    return text + DigestLine(lines) + "\r\n";
}

std::string ProcessListText(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += platform::codec::Base64Encode(OneLine(name)) + "\r\n";
    return text;
}

} // namespace patcher
