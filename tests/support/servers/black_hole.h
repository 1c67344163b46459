#pragma once

#include <string>
#include <vector>

namespace testsupport {

// An address inside the black-hole network that nothing answers: not even a
// refusal comes back, so a connection there waits until its time-out.
inline constexpr const char* kBlackHoleAddress = "10.254.0.2";

// The command that runs `command` in a network namespace of its own where
// 10.254.0.0/24 is routed into the namespace's loopback device, where
// nothing takes it. Only loopback exists in there.
inline std::vector<std::string> InBlackHoleNetwork(const std::vector<std::string>& command)
{
    std::vector<std::string> wrapped = { "/usr/bin/unshare", "--net", "/bin/sh", "-c",
        "ip link set lo up && ip route add 10.254.0.0/24 dev lo && exec \"$0\" \"$@\"" };
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

} // namespace testsupport
