// One call of the platform layer from a process of its own, so tests can run
// it inside a network namespace or as another user.
//   platform_probe ping HOST WAIT_MS [raw|datagram]
//       prints "echo|timeout|unreachable|exceeded|other BYTES FROM SEQ TTL RTT" or "error TEXT"
//   platform_probe ping-answered TYPE HOST WAIT_MS
//       the same, while this process answers the request with an ICMP message of TYPE
//   platform_probe name PID
//       prints the executable's name or "none"
//   platform_probe snapshot
//       prints the snapshot's names, one a line, or "none"
//   platform_probe replace FILE TEXT | copy FROM TO replace|keep | rename FROM TO
//       one whole-file write or a rename that replaces nothing; prints "ok" or
//       the error's text
//   platform_probe ini-read FILE SECTION KEY | ini-write FILE SECTION KEY VALUE
//       one INI key; prints the value read ("[default]" when none) and the
//       error's text, or "ok" or "failed"
#include "platform/file_replace.h"
#include "platform/icmp.h"
#include "platform/process_list.h"
#include "platform/profile.h"
#include "tests/support/icmp/icmp_answerer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void PrintReply(const std::optional<platform::IcmpReply>& reply, const std::string& error)
{
    if (!reply) {
        std::printf("error %s\n", error.c_str());
        return;
    }
    const char* names[] = { "echo", "timeout", "unreachable", "exceeded", "other" };
    std::printf("%s %d %s %d %d %u\n", names[static_cast<int>(reply->status)], reply->bytesReceived,
        reply->fromAddress.c_str(), reply->sequence, reply->ttl, reply->roundTripMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::string_view(argv[1]) == "ping-answered") {
        testsupport::IcmpAnswerer answerer(static_cast<std::uint8_t>(std::atoi(argv[2])));
        if (!answerer.ready())
            return 3;
        platform::IcmpClient client(static_cast<std::uint32_t>(std::atoi(argv[4])), platform::IcmpSocketKind::Raw);
        std::string error;
        PrintReply(client.Ping(argv[3], &error), error);
        return 0;
    }
    if (argc >= 4 && std::string_view(argv[1]) == "ping") {
        platform::IcmpSocketKind kind = platform::IcmpSocketKind::Automatic;
        if (argc >= 5 && std::string_view(argv[4]) == "raw")
            kind = platform::IcmpSocketKind::Raw;
        if (argc >= 5 && std::string_view(argv[4]) == "datagram")
            kind = platform::IcmpSocketKind::Datagram;
        platform::IcmpClient client(static_cast<std::uint32_t>(std::atoi(argv[3])), kind);
        std::string error;
        PrintReply(client.Ping(argv[2], &error), error);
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
    if (argc >= 4 && std::string_view(argv[1]) == "replace") {
        const std::error_code error = platform::ReplaceFileContent(argv[2], argv[3]);
        std::printf("%s\n", error ? error.message().c_str() : "ok");
        return 0;
    }
    if (argc >= 5 && std::string_view(argv[1]) == "copy") {
        const auto existing
            = std::string_view(argv[4]) == "keep" ? platform::ExistingTarget::Keep : platform::ExistingTarget::Replace;
        const std::error_code error = platform::CopyFileWhole(argv[2], argv[3], existing);
        std::printf("%s\n", error ? error.message().c_str() : "ok");
        return 0;
    }
    if (argc >= 4 && std::string_view(argv[1]) == "rename") {
        const std::error_code error = platform::RenameNoReplace(argv[2], argv[3]);
        std::printf("%s\n", error ? error.message().c_str() : "ok");
        return 0;
    }
    if (argc >= 5 && std::string_view(argv[1]) == "ini-read") {
        std::error_code error;
        const std::string value = platform::GetPrivateProfileString(argv[3], argv[4], "[default]", 256, argv[2], error);
        std::printf("%s %s\n", value.c_str(), error ? error.message().c_str() : "ok");
        return 0;
    }
    if (argc >= 6 && std::string_view(argv[1]) == "ini-write") {
        std::printf("%s\n", platform::WritePrivateProfileString(argv[3], argv[4], argv[5], argv[2]) ? "ok" : "failed");
        return 0;
    }
    return 2;
}
