#include "lagmonitor/ping_series.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net_namespace.h"

namespace lagmonitor {
namespace {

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
        ns.Exec("sysctl -q -w net.ipv4.ping_group_range=\"0 2147483647\"");
        ns.Within([&] {
            Written written;
            PingSeries series(written.Writer(), 5000, k.kind);
            EXPECT_EQ(series.ping("127.0.0.1", 3), std::nullopt);
            ASSERT_EQ(written.messages.size(), 3u);
            ExpectEchoLines(written.messages, 3489);
        });
    }
}

TEST(PingSeries, UnansweredEchoGivesTheTimeOutLine)
{
    test::NetNamespace ns;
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
        EXPECT_GE(std::stoi(time[1]), 400);
        EXPECT_LT(std::stoi(time[1]), 2000);
    });
}

TEST(PingSeries, SilencedRepliesWriteNothingUntilTheNextRunLogsThemAgain)
{
    Written written;
    PingSeries series(written.Writer());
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
    const std::optional<std::string> error = series.ping("-bad", 3);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(written.messages.empty());
}

// Answers the first echo request seen on the namespace's loopback with an
// ICMP "parameter problem" about it (the request's IP header and first eight
// bytes quoted, as every ICMP error message carries them).
std::uint16_t IcmpChecksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] | (data[i + 1] << 8));
    if (size % 2 != 0)
        sum += data[size - 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void AnswerWithParameterProblem(int fd, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd wait { fd, POLLIN, 0 };
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        std::uint8_t packet[1500];
        sockaddr_in from {};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 28)
            continue;
        const std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (static_cast<std::size_t>(got) < header + 8 || packet[header] != ICMP_ECHO)
            continue;
        std::uint8_t answer[8 + 60 + 8] = {};
        answer[0] = ICMP_PARAMETERPROB;
        std::memcpy(answer + 8, packet, header + 8);
        const std::size_t size = 8 + header + 8;
        const std::uint16_t sum = IcmpChecksum(answer, size);
        std::memcpy(answer + 2, &sum, 2);
        ::sendto(fd, answer, size, 0, reinterpret_cast<const sockaddr*>(&from), length);
        return;
    }
}

TEST(PingSeries, AnAnswerOfAnotherKindIsAnErrorOfTheSeries)
{
    test::NetNamespace ns;
    ns.Exec("sysctl -q -w net.ipv4.icmp_echo_ignore_all=1");
    ns.Within([] {
        const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        ASSERT_GE(fd, 0);
        std::atomic<bool> stop { false };
        std::thread answerer([&] { AnswerWithParameterProblem(fd, stop); });
        Written written;
        PingSeries series(written.Writer(), 2000, platform::IcmpSocketKind::Raw);
        const std::optional<std::string> error = series.ping("127.0.0.1", 3);
        stop = true;
        answerer.join();
        ::close(fd);
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->empty());
        EXPECT_TRUE(written.messages.empty()) << written.messages.front();
        EXPECT_EQ(series.Client().nextSequence(), 3490) << "the series stops at the failed echo";
    });
}

} // namespace
} // namespace lagmonitor
