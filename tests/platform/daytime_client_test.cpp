/*
 * Tests a blocking daytime client against local test servers, each bound to its own loopback
 * address. Every test sets a host, calls Request, and checks the answer's succeeded flag, text and
 * error, along with how many connections the server counted. Waits are timed with a steady clock.
 * A message pump installed through platform::SetMessagePump observes what runs while a request
 * waits. TearDown clears that pump so one test's callback cannot run in the next.
 */
#include "platform/daytime_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/message_pump.h"
#include "tests/support/servers/daytime_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::DaytimeServer;

class DaytimeClientTest : public ::testing::Test {
protected:
    // The pump is process-wide, and these tests install lambdas that capture locals by reference,
    // so leaving one installed would point into a finished test's stack.
    void TearDown() override { platform::SetMessagePump({}); }

    // The host string may be a bare address or "address:port"; SetHost and Request always go
    // together here, so every request sees the host just given.
    platform::DaytimeAnswer Ask(const std::string& host)
    {
        client_.SetHost(host);
        return client_.Request();
    }

    platform::DaytimeClient client_;
};

TEST_F(DaytimeClientTest, DefaultsArePortThirteenAndOneSecond)
{
    // The test name gives the units: port 13, and a connect timeout counted in milliseconds, so
    // 1000 is one second.
    EXPECT_EQ(client_.Port(), 13);
    EXPECT_EQ(client_.TimeOut(), 1000);
    EXPECT_FALSE(client_.Busy());
}

TEST_F(DaytimeClientTest, ReadsTheWholeAnswerUntilTheServerCloses)
{
    // The server sends its text and closes; the client is expected to return exactly that text,
    // having connected once.
    DaytimeServer server("127.0.0.2", testsupport::kNistAnswer20070314);
    const platform::DaytimeAnswer answer = Ask(server.HostPort());
    ASSERT_TRUE(answer.succeeded) << answer.error;
    EXPECT_EQ(answer.text, testsupport::kNistAnswer20070314);
    EXPECT_EQ(server.Connections(), 1u);
}

TEST_F(DaytimeClientTest, PortPropertyIsUsedWhenTheHostNamesNone)
{
    DaytimeServer server("127.0.0.3", "answer");
    // The host below names no port, so the client must fall back to the port property, set here to
    // where the server actually listens.
    client_.SetPort(server.Port());
    const platform::DaytimeAnswer answer = Ask("127.0.0.3");
    ASSERT_TRUE(answer.succeeded) << answer.error;
    EXPECT_EQ(answer.text, "answer");
}

TEST_F(DaytimeClientTest, FailuresToReachTheServer)
{
    // Each host fails differently: nothing listening, a server that closes with an empty answer,
    // unresolvable or malformed names, an empty host, and a non-numeric port. Every one must end
    // with an error, empty text, under two seconds, and the client not left busy.
    testsupport::ClosedPort closed("127.0.0.2");
    DaytimeServer mute("127.0.0.2", ""); // closes without a word
    for (const std::string& host : { closed.HostPort(), mute.HostPort(), std::string("-bad"), std::string("bad host"),
             std::string(""), std::string("127.0.0.2:notaport") }) {
        const auto start = Clock::now();
        const platform::DaytimeAnswer answer = Ask(host);
        EXPECT_FALSE(answer.succeeded) << host;
        EXPECT_FALSE(answer.error.empty()) << host;
        EXPECT_TRUE(answer.text.empty()) << host;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << host;
        EXPECT_FALSE(client_.Busy());
    }
    // Only the mute server accepts a connection; the other hosts never get that far.
    EXPECT_EQ(mute.Connections(), 1u);
}

TEST_F(DaytimeClientTest, SilentServerEndsAfterTheAnswerTimeOutPumpingMessages)
{
    // kSilent accepts but neither sends nor closes, so only the answer timeout can end the
    // request.
    DaytimeServer silent("127.0.0.2", "", DaytimeServer::Mode::kSilent);
    int pumped = 0;
    platform::SetMessagePump([&] { ++pumped; });
    client_.SetAnswerTimeOut(300);
    const auto start = Clock::now();
    const platform::DaytimeAnswer answer = Ask(silent.HostPort());
    const auto elapsed = Clock::now() - start;
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(silent.Connections(), 1u);
    // 300 ms answer timeout: the lower bound leaves 20 ms of slack for clock granularity, and the
    // upper bound shows the wait is not unbounded.
    EXPECT_GE(elapsed, std::chrono::milliseconds(280));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    // The window is served again and again while the client waits, not once;
    // how often is a matter of load, not of the client.
    EXPECT_GT(pumped, 1);
}

// A listening socket whose backlog is full takes no further connection: the
// client's connection attempt gets no answer at all.
TEST_F(DaytimeClientTest, ConnectionThatIsNeverAcceptedEndsAfterTimeOut)
{
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back
    // into where.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.4", &where.sin_addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof where;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
    std::vector<int> fillers;
    // Two nonblocking connects fill the zero backlog without the test itself waiting on them.
    for (int i = 0; i < 2; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof where);
        fillers.push_back(filler);
    }

    // This is the connect timeout, not the answer timeout; the expected error text shows the
    // connect itself timed out.
    client_.SetTimeOut(300);
    const auto start = Clock::now();
    const platform::DaytimeAnswer answer = Ask("127.0.0.4:" + std::to_string(ntohs(where.sin_port)));
    const auto elapsed = Clock::now() - start;
    // The sockets are closed before the checks so a failing expectation cannot keep them open.
    for (const int filler : fillers)
        ::close(filler);
    ::close(listener);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.error, "Connection timed out");
    EXPECT_GE(elapsed, std::chrono::milliseconds(280));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST_F(DaytimeClientTest, NestedRequestFromThePumpFailsAtOnce)
{
    DaytimeServer silent("127.0.0.2", "", DaytimeServer::Mode::kSilent);
    DaytimeServer other("127.0.0.3", "other answer");
    platform::DaytimeAnswer nested;
    bool busy_during_wait = false;
    int pumped = 0;
    // Only the first pump call acts: it records Busy, points the same client at another server,
    // asks again, and then restores the outer host.
    platform::SetMessagePump([&] {
        if (++pumped != 1)
            return;
        busy_during_wait = client_.Busy();
        const std::string outer_host = client_.Host();
        client_.SetHost(other.HostPort());
        nested = client_.Request();
        client_.SetHost(outer_host);
    });
    client_.SetAnswerTimeOut(200);
    const platform::DaytimeAnswer outer = Ask(silent.HostPort());

    EXPECT_TRUE(busy_during_wait);
    EXPECT_FALSE(nested.succeeded);
    EXPECT_EQ(nested.error, "A request of this client is already running");
    // The nested request is refused at once, without even connecting to the other server.
    EXPECT_EQ(other.Connections(), 0u);
    EXPECT_FALSE(outer.succeeded);
    EXPECT_EQ(silent.Connections(), 1u);

    // With the pump cleared, a new request runs without the callback and must succeed, showing the
    // refused nesting left the client usable.
    platform::SetMessagePump({});
    EXPECT_FALSE(client_.Busy());
    const platform::DaytimeAnswer after = Ask(other.HostPort());
    EXPECT_TRUE(after.succeeded) << after.error;
    EXPECT_EQ(after.text, "other answer");
}

} // namespace
