#include "patcher/process_snapshot.h"
#include "platform/icmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>

namespace patcher {
namespace {

TEST(ProcessSnapshot, NamesEveryProcessOrCallsItUnknown)
{
    std::vector<std::string> list;
    AddProcessName(list, ::getpid());
    AddProcessName(list, 0x7FFFFFF0); // no such process
    EXPECT_EQ(list, (std::vector<std::string> { "patcher_logic_tests", "unknown" }));

    const std::vector<std::string> snapshot = TakeProcessSnapshot();
    EXPECT_NE(std::find(snapshot.begin(), snapshot.end(), "patcher_logic_tests"), snapshot.end());
    EXPECT_LE(snapshot.size(), 1024u);
}

TEST(ProcessSnapshot, PingTimeKeptForEachKindOfAnswer)
{
    struct Case {
        std::optional<platform::IcmpReplyStatus> status; // none: the ping failed
        std::uint32_t roundTripMs;
        int kept;
    };
    constexpr std::array cases = {
        Case { platform::IcmpReplyStatus::Echo, 37, 37 },
        Case { platform::IcmpReplyStatus::Echo, 0, 0 },
        Case { platform::IcmpReplyStatus::Timeout, 5000, 0 },
        Case { platform::IcmpReplyStatus::Unreachable, 12, 12 },
        Case { platform::IcmpReplyStatus::TimeExceeded, 8, 8 },
        Case { platform::IcmpReplyStatus::Other, 9, 9 },
        Case { std::nullopt, 0, 10000 },
    };
    for (const Case& c : cases) {
        std::optional<platform::IcmpReply> reply;
        if (c.status)
            reply = platform::IcmpReply { .status = *c.status, .roundTripMs = c.roundTripMs };
        EXPECT_EQ(PingTimeOf(reply), c.kept);
    }
}

} // namespace
} // namespace patcher
