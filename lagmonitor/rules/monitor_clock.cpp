/*
 * Steps and formats the hh:mm:ss texts. AdvanceClock parses three two-digit fields, adds one
 * second with carries and formats the result back. Any text it cannot parse comes back unchanged,
 * so a malformed clock text stays as it is tick after tick. ClockText gives a broken-down local
 * time the same format.
 */
#include "lagmonitor/rules/monitor_clock.h"

#include <cstdio>
#include <optional>

namespace lagmonitor {
namespace {

// The caller keeps at and at + 1 inside text; AdvanceClock checks the length of 8 first.
std::optional<int> TwoDigits(std::string_view text, std::size_t at)
{
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return std::nullopt;
    return (high - '0') * 10 + (low - '0');
}

std::string Format(int hours, int minutes, int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

} // namespace

std::string AdvanceClock(std::string_view text)
{
    // Only the length and the two colons are tested here, and the digits are left to TwoDigits.
    // "7:05:00", with 7 characters, comes back unchanged.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::string(text);
    const auto read_hours = TwoDigits(text, 0);
    const auto read_minutes = TwoDigits(text, 3);
    const auto read_seconds = TwoDigits(text, 6);
    if (!read_hours || !read_minutes || !read_seconds)
        return std::string(text);
    // The fields are not range-checked. "12:75:99" parses: 99 is not below 59, so the seconds
    // become 00, and 75 is not below 59 either, so the minutes become 00 and the hour becomes 13,
    // giving "13:00:00".
    int hours = *read_hours;
    int minutes = *read_minutes;
    int seconds = *read_seconds;
    // Each field carries into the next exactly at 59 (23 for the hours).
    if (seconds < 59) {
        ++seconds;
    } else {
        seconds = 0;
        if (minutes < 59) {
            ++minutes;
        } else {
            minutes = 0;
            hours = hours < 23 ? hours + 1 : 0;
        }
    }
    return Format(hours, minutes, seconds);
}

std::string ClockText(const std::tm& local)
{
    return Format(local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace lagmonitor
