#include "child_program.h"
#include "platform/icmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

namespace {

using testsupport::RunChild;

TEST(IcmpClient, LoopbackAnswersWithTheWholeDatagram)
{
    platform::IcmpClient client(2000);
    std::string error;
    const auto first = client.Ping("127.0.0.1", &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->status, platform::IcmpReplyStatus::Echo);
    EXPECT_EQ(first->bytesReceived, 72);
    EXPECT_EQ(first->fromAddress, "127.0.0.1");
    EXPECT_EQ(first->sequence, 3489);
    EXPECT_GT(first->ttl, 0);
    EXPECT_LT(first->roundTripMs, 1000u);

    const auto second = client.Ping("localhost", &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->sequence, 3490) << "the sequence goes up after every echo";
}

TEST(IcmpClient, NameThatCannotBeResolvedIsAnError)
{
    platform::IcmpClient client(2000);
    for (const char* name : { "-bad", "bad host", "a..b" }) {
        std::string error;
        EXPECT_FALSE(client.Ping(name, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(client.nextSequence(), 3489) << "no request was sent";
}

// A network namespace of the test's own, removed again at the end.
class NetworkNamespace {
public:
    NetworkNamespace()
        : name_("patcher-icmp-" + std::to_string(::getpid()))
    {
        created_ = RunChild({ "ip", "netns", "add", name_ }).exitCode == 0;
    }
    ~NetworkNamespace()
    {
        if (created_)
            RunChild({ "ip", "netns", "del", name_ });
    }
    bool created() const { return created_; }
    testsupport::ChildResult Run(std::vector<std::string> argv) const
    {
        argv.insert(argv.begin(), { "ip", "netns", "exec", name_ });
        return RunChild(argv);
    }

private:
    std::string name_;
    bool created_ = false;
};

struct ProbeLine {
    std::string kind;
    int bytes = -1;
    std::string from;
    int sequence = -1;
    int ttl = -1;
    unsigned rtt = 0;
};

ProbeLine Parse(const std::string& text)
{
    ProbeLine line;
    std::istringstream in(text);
    in >> line.kind >> line.bytes >> line.from >> line.sequence >> line.ttl >> line.rtt;
    return line;
}

TEST(IcmpClient, EchoThatIsNeverAnsweredTimesOutWithTheElapsedWait)
{
    NetworkNamespace ns;
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    ASSERT_EQ(ns.Run({ "ip", "link", "set", "lo", "up" }).exitCode, 0);
    ASSERT_EQ(ns.Run({ "sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1" }).exitCode, 0);

    const ProbeLine line = Parse(ns.Run({ PLATFORM_PROBE_PATH, "ping", "127.0.0.1", "700" }).output);
    EXPECT_EQ(line.kind, "timeout");
    EXPECT_EQ(line.bytes, 0);
    EXPECT_EQ(line.from, "0.0.0.0");
    EXPECT_EQ(line.sequence, 3489);
    EXPECT_EQ(line.ttl, 0);
    EXPECT_GE(line.rtt, 690u);
    EXPECT_LT(line.rtt, 1500u);
}

TEST(IcmpClient, NoNetworkIsAnError)
{
    NetworkNamespace ns; // its loopback stays down
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    const std::string out = ns.Run({ PLATFORM_PROBE_PATH, "ping", "127.0.0.1", "700" }).output;
    EXPECT_EQ(out.rfind("error ", 0), 0u) << out;
}

TEST(IcmpClient, DatagramSocketWhereThePingGroupAllowsIt)
{
    NetworkNamespace ns;
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    ASSERT_EQ(ns.Run({ "ip", "link", "set", "lo", "up" }).exitCode, 0);
    ASSERT_EQ(ns.Run({ "sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647" }).exitCode, 0);

    const ProbeLine line = Parse(ns.Run({ PLATFORM_PROBE_PATH, "ping", "127.0.0.1", "2000", "datagram" }).output);
    EXPECT_EQ(line.kind, "echo");
    EXPECT_EQ(line.bytes, 72);
    EXPECT_EQ(line.from, "127.0.0.1");
    EXPECT_EQ(line.sequence, 3489);
    EXPECT_GT(line.ttl, 0);
}

} // namespace
