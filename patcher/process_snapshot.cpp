/*
 * Lists the running processes' names for a snapshot, and turns a ping reply into the milliseconds
 * the watch keeps.
 */
#include "patcher/process_snapshot.h"

#include "platform/icmp.h"
#include "platform/process_list.h"

namespace patcher {

void AddProcessName(std::vector<std::string>& list, int pid)
{
    list.push_back(platform::ProcessExecutableName(pid).value_or("unknown"));
}

std::vector<std::string> TakeProcessSnapshot()
{
    std::vector<std::string> list;
    if (const std::optional<std::vector<int>> ids = platform::EnumProcessIds(1024)) {
        for (int pid : *ids)
            AddProcessName(list, pid);
    }
    return list;
}

int PingTimeOf(const std::optional<platform::IcmpReply>& reply)
{
    // No reply at all counts as an error (10000), a timeout as 0, and any other reply as its round
    // trip.
    if (!reply)
        return 10000;
    if (reply->status == platform::IcmpReplyStatus::Timeout)
        return 0;
    return static_cast<int>(reply->roundTripMs);
}

} // namespace patcher
