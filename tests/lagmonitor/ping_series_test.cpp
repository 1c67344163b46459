/*
 * Exercises the ping series against loopback ICMP: turning one reply into a line, echo runs
 * through raw and datagram sockets inside a network namespace of their own, the timeout line when
 * that namespace ignores echoes, silenced reply lines, and the error returned when an echo fails
 * or draws another kind of ICMP answer. Each test gathers the written lines through a Written
 * collector whose writer also checks the "p: " prefix. A new series starts at sequence 3489 and
 * carries it on across ping calls on the same series, so every icmp_seq check depends on how many
 * echoes went before.
 */
#include "lagmonitor/measure/ping_series.h"

#include <gtest/gtest.h>

#include "net_namespace.h"
#include "tests/support/icmp/icmp_answerer.h"

#include <netinet/ip_icmp.h>

#include <regex>
#include <string>
#include <vector>

namespace lagmonitor {
namespace {

// Keeps every line handed to the writer. The writer's lambda captures this, so the Written must
// outlive the series that holds the writer; each test declares it before the series for that
// reason.
struct Written {
    std::vector<std::string> messages;
    PingSeries::LineWriter Writer()
    {
        return [this](const std::string& message, const std::string& prefix) {
            EXPECT_EQ(prefix, "p: ");
            messages.push_back(message);
        };
    }
};

// The second case shows that a zero round trip is written as "time<1 ms". The third shows that a
// Timeout reply keeps the same layout, with its fields as given.
TEST(FormatPingReply, WritesTheReplyFieldsAndLessThanOneForAZeroRoundTrip)
{
    const struct {
        platform::IcmpReply reply;
        const char* text;
    } cases[] = {
        { { platform::IcmpReplyStatus::Echo, 72, "127.0.0.1", 3489, 64, 12 },
            "72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time=12 ms" },
        { { platform::IcmpReplyStatus::Echo, 72, "127.0.0.1", 3490, 64, 0 },
            "72 bytes from 127.0.0.1: icmp_seq=3490 ttl=64 time<1 ms" },
        { { platform::IcmpReplyStatus::Timeout, 0, "0.0.0.0", 3491, 0, 5000 },
            "0 bytes from 0.0.0.0: icmp_seq=3491 ttl=0 time=5000 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPingReply(c.reply), c.text);
}

void ExpectEchoLines(const std::vector<std::string>& lines, int first_sequence)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Matches line i against sequence first_sequence + i, so lines out of order fail. The ttl
        // must not be zero, and the time is either "<1" or a positive number with no leading zero.
        const std::regex line("72 bytes from 127\\.0\\.0\\.1: icmp_seq=" + std::to_string(first_sequence + i)
            + " ttl=[1-9][0-9]* time(<1|=[1-9][0-9]*) ms");
        EXPECT_TRUE(std::regex_match(lines[i], line)) << lines[i];
    }
}

TEST(PingSeries, ThreeEchoesOfLoopbackThroughEitherKindOfSocket)
{
    const struct {
        const char* name;
        platform::IcmpSocketKind kind;
    } kinds[] = {
        { "raw", platform::IcmpSocketKind::Raw },
        { "datagram", platform::IcmpSocketKind::Datagram },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // Datagram ICMP sockets need the namespace's ping group to hold the test's group.
        test::NetNamespace ns;
        // The range "0 2147483647" lets every group id open datagram ICMP sockets inside this
        // namespace.
        ns.Exec("sysctl -q -w net.ipv4.ping_group_range=\"0 2147483647\"");
        ns.Within([&] {
            Written written;
            PingSeries series(written.Writer(), 5000, k.kind);
            // std::nullopt means all three echoes succeeded. Each kind gets a fresh namespace and
            // a fresh series, so both runs start at 3489.
            EXPECT_EQ(series.ping("127.0.0.1", 3), std::nullopt);
            ASSERT_EQ(written.messages.size(), 3u);
            ExpectEchoLines(written.messages, 3489);
        });
    }
}

TEST(PingSeries, UnansweredEchoGivesTheTimeOutLine)
{
    test::NetNamespace ns;
    // With echoes ignored, the kernel never answers, so the 400 ms wait runs out.
    ns.Exec("sysctl -q -w net.ipv4.icmp_echo_ignore_all=1");
    ns.Within([] {
        Written written;
        PingSeries series(written.Writer(), 400);
        EXPECT_EQ(series.ping("127.0.0.1", 1), std::nullopt);
        ASSERT_EQ(written.messages.size(), 1u);
        std::smatch time;
        ASSERT_TRUE(std::regex_match(
            written.messages[0], time, std::regex("0 bytes from 0\\.0\\.0\\.0: icmp_seq=3489 ttl=0 time=([0-9]+) ms")))
            << written.messages[0];
        // The reported time is measured: it must be at least the 400 ms timeout, and below 2000 ms
        // to leave room for a slow machine.
        EXPECT_GE(std::stoi(time[1]), 400);
        EXPECT_LT(std::stoi(time[1]), 2000);
    });
}

TEST(PingSeries, SilencedRepliesWriteNothingUntilTheNextRunLogsThemAgain)
{
    Written written;
    PingSeries series(written.Writer());
    // Runs outside any namespace. The two silenced echoes still use sequences 3489 and 3490.
    series.SilenceReplies();
    EXPECT_EQ(series.ping("127.0.0.1", 2), std::nullopt);
    EXPECT_TRUE(written.messages.empty());
    series.LogReplies();
    EXPECT_EQ(series.ping("127.0.0.1", 1), std::nullopt);
    ASSERT_EQ(written.messages.size(), 1u);
    ExpectEchoLines(written.messages, 3491); // the sequence went on meanwhile
}

TEST(PingSeries, FailedEchoEndsTheSeriesWithItsError)
{
    Written written;
    PingSeries series(written.Writer());
    // "-bad" is no valid address, so the first echo fails, the error ends the series, and no line
    // is written.
    const std::optional<std::string> error = series.ping("-bad", 3);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(written.messages.empty());
}

TEST(PingSeries, AnAnswerOfAnotherKindIsAnErrorOfTheSeries)
{
    test::NetNamespace ns;
    ns.Exec("sysctl -q -w net.ipv4.icmp_echo_ignore_all=1");
    ns.Within([] {
        // A "parameter problem" about the first request, as a router would
        // send it.
        testsupport::IcmpAnswerer answerer(ICMP_PARAMETERPROB);
        ASSERT_TRUE(answerer.ready());
        Written written;
        PingSeries series(written.Writer(), 2000, platform::IcmpSocketKind::Raw);
        const std::optional<std::string> error = series.ping("127.0.0.1", 3);
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->empty());
        EXPECT_TRUE(written.messages.empty()) << written.messages.front();
        // 3490 means only the first request (3489) went out before the parameter problem ended the
        // series.
        EXPECT_EQ(series.Client().nextSequence(), 3490) << "the series stops at the failed echo";
    });
}

} // namespace
} // namespace lagmonitor
