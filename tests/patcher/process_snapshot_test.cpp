#include "child_program.h"
#include "patcher/process_snapshot.h"
#include "platform/icmp.h"
#include "tests/support/nobody/as_nobody.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace patcher {
namespace {

TEST(ProcessSnapshot, NamesEveryProcessOrCallsItUnknown)
{
    std::vector<std::string> list;
    AddProcessName(list, ::getpid());
    AddProcessName(list, 0x7FFFFFF0); // no such process
    EXPECT_EQ(list, (std::vector<std::string> { "patcher_logic_tests", "unknown" }));

    const std::vector<std::string> snapshot = TakeProcessSnapshot();
    EXPECT_LE(snapshot.size(), 1024u);
    // The first 1024 processes in the system's order: on a busy machine this
    // one may come after them.
    if (snapshot.size() < 1024) {
        EXPECT_NE(std::find(snapshot.begin(), snapshot.end(), "patcher_logic_tests"), snapshot.end());
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Taken by uid 65534: this (root) process is another user's and is listed as
// "unknown", while the taker's own process keeps its name.
TEST(ProcessSnapshot, ProcessOfAnotherUserIsUnknown)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the snapshot as another user";
    std::vector<std::string> name = testsupport::AsNobodyCommand(SNAPSHOT_PROBE_PATH);
    name.insert(name.end(), { "name", std::to_string(::getpid()) });
    const testsupport::ChildResult one = testsupport::RunChild(name);
    ASSERT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.output, "unknown\n");

    std::vector<std::string> snapshot = testsupport::AsNobodyCommand(SNAPSHOT_PROBE_PATH);
    snapshot.push_back("snapshot");
    const testsupport::ChildResult all = testsupport::RunChild(snapshot);
    ASSERT_EQ(all.exitCode, 0);
    const std::vector<std::string> lines = Lines(all.output);
    // The first 1024 processes in the system's order: on a busy machine the
    // probe, started last, may come after them.
    if (lines.size() < 1024) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "snapshot_probe"), lines.end());
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unknown"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "patcher_logic_tests"), lines.end());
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
