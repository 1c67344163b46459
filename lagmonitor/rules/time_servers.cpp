/*
 * Reads the actual time from a list of servers, with fail-over. ReadTimeServers asks the front
 * server through the given asker, and each failure removes that server from the caller's list. The
 * list persists between calls, so later readings start with the server that answered last.
 * ActualTimeOf turns the moment that was read into the date-time text and the clock text.
 */
#include "lagmonitor/rules/time_servers.h"

#include "lagmonitor/rules/monitor_clock.h"
#include "platform/clock.h"
#include "platform/date_time_text.h"
#include "platform/settings.h"

namespace lagmonitor {

std::vector<std::string> BuiltInTimeServers()
{
    std::vector<std::string> servers;
    // The settings are read from 1 to 11 in order, and an empty one is skipped. If
    // "MonitorTimeServer3" is empty, ten servers remain in their order.
    for (int i = 1; i <= kTimeServerCount; ++i) {
        std::string host = platform::settings::Get("MonitorTimeServer" + std::to_string(i));
        if (!host.empty())
            servers.push_back(std::move(host));
    }
    return servers;
}

platform::TimeReading AskTimeServer(const std::string& host)
{
    platform::TimeClient client;
    client.SetHost(host);
    return client.Request();
}

std::optional<ActualTime> ReadTimeServers(std::vector<std::string>& servers, const TimeAsker& ask)
{
    while (!servers.empty()) {
        const platform::TimeReading reading = ask(servers.front());
        if (reading.succeeded)
            return ActualTimeOf(reading.when);
        // The last server stays even when it fails, so this call never empties the list and the
        // next reading asks that server again. A list that is empty from the start gives none
        // without asking.
        if (servers.size() == 1)
            break;
        servers.erase(servers.begin());
    }
    return std::nullopt;
}

ActualTime ActualTimeOf(std::time_t when)
{
    const std::tm local = platform::LocalTime(when);
    return ActualTime { platform::ShortDateText(local) + " " + platform::LongTimeText(local), ClockText(local) };
}

} // namespace lagmonitor
