/*
 * Tests platform::IcmpClient directly against loopback, and through a probe program run inside a
 * network namespace made for the test. In that namespace a test can bring loopback up or leave it
 * down, make the kernel ignore echo requests, widen the ping group, or supply a resolver that
 * never answers. The probe prints one line of whitespace-separated fields, which Parse reads into
 * a ProbeLine. Each namespace test skips when `ip netns add` fails.
 */
#include "child_program.h"
#include "platform/icmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
    // A fresh client starts its sequence at 3489.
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

// A network namespace of the test's own, removed again at the end. Given a
// resolver configuration, programs run in it use that one.
class NetworkNamespace {
public:
    // The name carries the test's process id, so runs in parallel on one machine get different
    // namespaces.
    explicit NetworkNamespace(const std::string& resolverConfiguration = {})
        : name_("patcher-icmp-" + std::to_string(::getpid()))
    {
        // created_ holds only whether `ip netns add` exited with 0; the destructor deletes the
        // namespace only then, so a namespace the test did not create is left alone.
        created_ = RunChild({ "ip", "netns", "add", name_ }).exitCode == 0;
        if (created_ && !resolverConfiguration.empty()) {
            // "ip netns exec" puts the files of this folder over those of /etc.
            etcFolder_ = std::filesystem::path("/etc/netns") / name_;
            std::filesystem::create_directories(etcFolder_);
            std::ofstream(etcFolder_ / "resolv.conf") << resolverConfiguration;
        }
    }
    ~NetworkNamespace()
    {
        if (created_)
            RunChild({ "ip", "netns", "del", name_ });
        // etcFolder_ is set only when a resolver file was written, so this cleanup runs only then;
        // errors go to `ignored`, so the destructor never throws.
        if (!etcFolder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(etcFolder_, ignored);
            std::filesystem::remove(etcFolder_.parent_path(), ignored); // only when empty
        }
    }
    bool created() const { return created_; }
    testsupport::ChildResult Run(std::vector<std::string> argv) const
    {
        // Prefixes the command so it runs inside this namespace; argv is taken by value, so the
        // caller's list is unchanged.
        argv.insert(argv.begin(), { "ip", "netns", "exec", name_ });
        return RunChild(argv);
    }

private:
    std::string name_;
    bool created_ = false;
    std::filesystem::path etcFolder_;
};

// Fields in the order the probe prints them; Parse stops at the first field that does not read,
// leaving the later ones at these defaults.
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
    // With echo ignored, the kernel sends no reply, so the probe's 700 ms wait runs out.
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
    // A failed ping shows as a line that starts with "error ".
    EXPECT_EQ(out.rfind("error ", 0), 0u) << out;
}

TEST(IcmpClient, DatagramSocketWhereThePingGroupAllowsIt)
{
    NetworkNamespace ns;
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    ASSERT_EQ(ns.Run({ "ip", "link", "set", "lo", "up" }).exitCode, 0);
    // The range 0 to 2147483647 lets every group open an unprivileged ICMP datagram socket, which
    // the "datagram" argument selects.
    ASSERT_EQ(ns.Run({ "sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647" }).exitCode, 0);

    const ProbeLine line = Parse(ns.Run({ PLATFORM_PROBE_PATH, "ping", "127.0.0.1", "2000", "datagram" }).output);
    EXPECT_EQ(line.kind, "echo");
    EXPECT_EQ(line.bytes, 72);
    EXPECT_EQ(line.from, "127.0.0.1");
    EXPECT_EQ(line.sequence, 3489);
    EXPECT_GT(line.ttl, 0);
}

// Whatever kind of ICMP message answers the request, it is a reply with its
// kind, its sender and its time.
TEST(IcmpClient, AnswerOfEveryKindIsAReplyWithItsSenderAndTime)
{
    NetworkNamespace ns;
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    ASSERT_EQ(ns.Run({ "ip", "link", "set", "lo", "up" }).exitCode, 0);
    // Echo is ignored so that no echo reply competes with the answer of the case's type.
    ASSERT_EQ(ns.Run({ "sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1" }).exitCode, 0);

    struct Case {
        int type;
        const char* kind;
    };
    // Types 3 and 11 have kinds of their own; the two others are both reported as "other".
    const Case cases[] = {
        { 3, "unreachable" }, // destination unreachable
        { 11, "exceeded" }, // time exceeded
        { 12, "other" }, // parameter problem
        { 5, "other" }, // redirect
    };
    for (const Case& c : cases) {
        const std::string out
            = ns.Run({ PLATFORM_PROBE_PATH, "ping-answered", std::to_string(c.type), "127.0.0.1", "2000" }).output;
        const ProbeLine line = Parse(out);
        EXPECT_EQ(line.kind, c.kind) << "type " << c.type << ": " << out;
        EXPECT_EQ(line.bytes, 20 + 8 + 20 + 8) << "type " << c.type;
        EXPECT_EQ(line.from, "127.0.0.1") << "type " << c.type;
        EXPECT_EQ(line.sequence, 3489) << "type " << c.type;
        EXPECT_LT(line.rtt, 1000u) << "type " << c.type;
    }
}

// A resolver that never answers does not hold the ping beyond its wait.
TEST(IcmpClient, NameLookupEndsWithinTheReplyWait)
{
    // The only name server's address is routed into the namespace's own
    // loopback, where no one has it and nothing forwards it: the query is
    // dropped, and the resolver alone would wait 30 s.
    NetworkNamespace ns("nameserver 10.99.0.2\noptions timeout:30 attempts:1\n");
    if (!ns.created())
        GTEST_SKIP() << "network namespaces are not available here";
    ASSERT_EQ(ns.Run({ "ip", "link", "set", "lo", "up" }).exitCode, 0);
    ASSERT_EQ(ns.Run({ "ip", "route", "add", "10.99.0.0/24", "dev", "lo" }).exitCode, 0);

    const auto start = std::chrono::steady_clock::now();
    const std::string out = ns.Run({ PLATFORM_PROBE_PATH, "ping", "lookup.test", "700" }).output;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out.rfind("error ", 0), 0u) << out;
    // An error saying "timed out", well within 10 s against the resolver's 30 s, shows that the
    // 700 ms reply wait cut the lookup short.
    EXPECT_NE(out.find("timed out"), std::string::npos) << out;
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

} // namespace
