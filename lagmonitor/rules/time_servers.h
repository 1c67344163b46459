#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/time_client.h"

// The time servers the monitor reads its clock from, and one reading with
// fail-over through them.
namespace lagmonitor {

inline constexpr int kTimeServerCount = 11;

// The built-in list, in its fixed order: the settings "MonitorTimeServer1"
// to "MonitorTimeServer11" (empty ones left out).
std::vector<std::string> BuiltInTimeServers();

// One reading: the user's short date, a blank and the long time, and the
// same moment as the monitor's hh:mm:ss clock text.
struct ActualTime {
    std::string text;
    std::string clock;
};

// Asks one server; the monitor asks through platform::TimeClient.
using TimeAsker = std::function<platform::TimeReading(const std::string& host)>;
platform::TimeReading AskTimeServer(const std::string& host);

// Asks the first server of the list; a server that fails is dropped from the
// front for good and the next one asked, but the last one always stays.
// None when the last one failed too.
std::optional<ActualTime> ReadTimeServers(std::vector<std::string>& servers, const TimeAsker& ask = AskTimeServer);

// The reading's texts for a moment, in local time.
ActualTime ActualTimeOf(std::time_t when);

} // namespace lagmonitor
