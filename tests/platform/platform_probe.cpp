// One call of the platform layer from a process of its own, so tests can run
// it inside a network namespace or as another user.
//   platform_probe ping HOST WAIT_MS [raw|datagram]
//       prints "echo|timeout|unreachable|exceeded BYTES FROM SEQ TTL RTT" or "error TEXT"
//   platform_probe name PID
//       prints the executable's name or "none"
//   platform_probe snapshot
//       prints the snapshot's names, one a line, or "none"
#include "platform/icmp.h"
#include "platform/process_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string_view(argv[1]) == "ping") {
        platform::IcmpSocketKind kind = platform::IcmpSocketKind::Automatic;
        if (argc >= 5 && std::string_view(argv[4]) == "raw")
            kind = platform::IcmpSocketKind::Raw;
        if (argc >= 5 && std::string_view(argv[4]) == "datagram")
            kind = platform::IcmpSocketKind::Datagram;
        platform::IcmpClient client(static_cast<std::uint32_t>(std::atoi(argv[3])), kind);
        std::string error;
        const auto reply = client.Ping(argv[2], &error);
        if (!reply) {
            std::printf("error %s\n", error.c_str());
            return 0;
        }
        const char* names[] = { "echo", "timeout", "unreachable", "exceeded" };
        std::printf("%s %d %s %d %d %u\n", names[static_cast<int>(reply->status)], reply->bytesReceived,
            reply->fromAddress.c_str(), reply->sequence, reply->ttl, reply->roundTripMs);
        return 0;
    }
    if (argc >= 3 && std::string_view(argv[1]) == "name") {
        const auto name = platform::ProcessExecutableName(std::atoi(argv[2]));
        std::printf("%s\n", name ? name->c_str() : "none");
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "snapshot") {
        const auto names = platform::SnapshotProcessNames();
        if (!names)
            std::printf("none\n");
        for (const std::string& name : names.value_or(std::vector<std::string> {}))
            std::printf("%s\n", name.c_str());
        return 0;
    }
    return 2;
}
