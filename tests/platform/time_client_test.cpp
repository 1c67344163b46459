#include "platform/time_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/time_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::TimeServer;

platform::TimeReading Ask(const std::string& host, int read_time_out_ms = platform::TimeClient::kDefaultReadTimeOutMs)
{
    platform::TimeClient client;
    client.SetHost(host);
    client.SetReadTimeOut(read_time_out_ms);
    return client.Request();
}

TEST(TimeClientTest, DefaultsArePortThirtySevenAndTwoAndAHalfSeconds)
{
    const platform::TimeClient client;
    EXPECT_EQ(client.Port(), 37);
    EXPECT_EQ(client.ReadTimeOut(), 2500);
}

TEST(TimeClientTest, ReadsTheSecondsSince1900)
{
    // 2007-03-14 18:22:05 UTC; 3382885325 seconds after 1900.
    constexpr std::time_t kWhen = 1'173'896'525;
    const auto server = TimeServer::Telling("127.0.0.2", kWhen);
    EXPECT_EQ(TimeServer::Bytes(kWhen), std::string("\xC9\xA2\xBB\xCD", 4));
    const platform::TimeReading reading = Ask(server->HostPort());
    ASSERT_TRUE(reading.succeeded) << reading.error;
    EXPECT_EQ(reading.when, kWhen);
    EXPECT_EQ(server->Connections(), 1u);
}

TEST(TimeClientTest, PortPropertyIsUsedWhenTheHostNamesNone)
{
    const auto server = TimeServer::Telling("127.0.0.3", 1'000'000'000);
    platform::TimeClient client;
    client.SetHost("127.0.0.3");
    client.SetPort(server->Port());
    const platform::TimeReading reading = client.Request();
    ASSERT_TRUE(reading.succeeded) << reading.error;
    EXPECT_EQ(reading.when, 1'000'000'000);
}

TEST(TimeClientTest, EveryWayOfNotGettingFourBytesFails)
{
    testsupport::ClosedPort refused("127.0.0.2");
    TimeServer two_bytes("127.0.0.2", std::string("\xC9\xA2", 2));
    TimeServer nothing("127.0.0.2", "");
    struct Case {
        const char* name;
        std::string host;
    };
    const Case cases[] = {
        { "refused", refused.HostPort() },
        { "two bytes then closed", two_bytes.HostPort() },
        { "closed at once", nothing.HostPort() },
        { "name lookup fails", "-bad" },
        { "no host", "" },
        { "bad port", "127.0.0.2:99999" },
    };
    for (const Case& c : cases) {
        const platform::TimeReading reading = Ask(c.host);
        EXPECT_FALSE(reading.succeeded) << c.name;
        EXPECT_FALSE(reading.error.empty()) << c.name;
    }
}

TEST(TimeClientTest, ASilentServerFailsAfterTheReadTimeOut)
{
    TimeServer silent("127.0.0.4", "", TimeServer::Mode::kSilent);
    const auto started = Clock::now();
    const platform::TimeReading reading = Ask(silent.HostPort(), 300);
    const auto waited = Clock::now() - started;
    EXPECT_FALSE(reading.succeeded);
    EXPECT_EQ(reading.error, "Read timed out");
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

} // namespace
