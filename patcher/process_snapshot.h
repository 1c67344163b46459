#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {
struct IcmpReply;
}

namespace patcher {

// The processes running now, one line per process in the order the system
// lists them (at most 1024): the file name of its executable, or "unknown"
// when that cannot be had. Empty when the list cannot be had at all.
std::vector<std::string> TakeProcessSnapshot();

// Appends the name of the process's executable, or "unknown", to the list.
void AddProcessName(std::vector<std::string>& list, int pid);

// The ping time a snapshot keeps for an echo: the reply's round trip, 0 when
// no reply came within the wait, 10000 when the ping failed with an error.
int PingTimeOf(const std::optional<platform::IcmpReply>& reply);

} // namespace patcher
