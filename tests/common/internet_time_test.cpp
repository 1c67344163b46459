#include "common/internet_time.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/daytime_client.h"
#include "platform/message_pump.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/scoped_settings.h"

namespace {

using testsupport::DaytimeServer;
using Clock = std::chrono::steady_clock;

// The text GetInternetTime returns when no server gave an answer.
constexpr const char* kFailure = "could not detect time. server down?";

class InternetTimeTest : public ::testing::Test {
protected:
    // Clears the pump so one set by a test, holding references to its locals, never runs after
    // that test ends.
    void TearDown() override { platform::SetMessagePump({}); }

    // Points both daytime settings at the given hosts and sets the client up
    // as a program does at start.
    void UseServers(const std::string& primary, const std::string& fallback)
    {
        // emplace destroys any earlier ScopedSettings first, so UseServers can be called again in
        // the same test to switch hosts.
        settings_.emplace(std::vector<std::pair<std::string, std::string>> {
            { "PrimaryDaytimeServer", primary }, { "FallbackDaytimeServer", fallback } });
        common::PrepareDaytimeClient(client_);
    }

    std::optional<testsupport::ScopedSettings> settings_;
    platform::DaytimeClient client_;
};

TEST_F(InternetTimeTest, PreparedClientAsksThePrimaryServer)
{
    UseServers("127.0.0.2:1313", "127.0.0.3:1313");
    EXPECT_EQ(client_.Host(), "127.0.0.2:1313");
    // The host keeps its ":1313" as given, while Port stays 13 and the timeout is 1000.
    EXPECT_EQ(client_.Port(), 13);
    EXPECT_EQ(client_.TimeOut(), 1000);
}

TEST_F(InternetTimeTest, CutsSeventeenCharactersFromPositionEight)
{
    struct Case {
        const char* answer;
        const char* time;
    };
    // Cutting from the 8th character: under 8 characters gives "", "1234567X" gives just "X", and
    // 20 characters give 13, because fewer than 17 remain.
    const Case cases[] = {
        { testsupport::kNistAnswer20070314, "07-03-14 18:22:05" },
        { "1234567", "" }, // 7 characters
        { "12345678901234567890", "8901234567890" }, // 20 characters: 8 to 20
        { "1234567X", "X" },
        { "no daytime format at all", "ime format at all" },
    };
    for (const Case& c : cases) {
        DaytimeServer server("127.0.0.2", c.answer);
        // The fallback refuses, so a passing case can only have come from the primary.
        testsupport::ClosedPort fallback("127.0.0.3");
        UseServers(server.HostPort(), fallback.HostPort());
        EXPECT_EQ(common::GetInternetTime(client_), c.time) << c.answer;
        EXPECT_EQ(client_.Host(), server.HostPort());
        // Drops the settings before this round's servers are destroyed.
        settings_.reset();
    }
}

TEST_F(InternetTimeTest, PrimaryDownFallbackUpStaysOnTheFallback)
{
    DaytimeServer primary("127.0.0.2", ""); // closes without an answer
    DaytimeServer fallback("127.0.0.3", testsupport::kNistAnswer20070314);
    UseServers(primary.HostPort(), fallback.HostPort());

    EXPECT_EQ(common::GetInternetTime(client_), "07-03-14 18:22:05");
    EXPECT_EQ(client_.Host(), fallback.HostPort());
    EXPECT_EQ(primary.Connections(), 1u);
    EXPECT_EQ(fallback.Connections(), 1u);

    // The second call goes straight to the fallback, and the primary's count stays at 1.
    EXPECT_EQ(common::GetInternetTime(client_), "07-03-14 18:22:05");
    EXPECT_EQ(primary.Connections(), 1u);
    EXPECT_EQ(fallback.Connections(), 2u);
}

TEST_F(InternetTimeTest, BothDownGivesTheFailureTextThenAsksTheFallbackTwice)
{
    DaytimeServer primary("127.0.0.2", "");
    DaytimeServer fallback("127.0.0.3", "");
    UseServers(primary.HostPort(), fallback.HostPort());

    EXPECT_EQ(common::GetInternetTime(client_), kFailure);
    EXPECT_EQ(primary.Connections(), 1u);
    EXPECT_EQ(fallback.Connections(), 1u);

    EXPECT_EQ(common::GetInternetTime(client_), kFailure);
    EXPECT_EQ(primary.Connections(), 1u);
    EXPECT_EQ(fallback.Connections(), 3u);
}

TEST_F(InternetTimeTest, FailingNameLookupsFallBack)
{
    DaytimeServer fallback("127.0.0.3", testsupport::kNistAnswer20070314);
    // Both a name starting with a dash and a name with a space fail lookup. With both hosts bad,
    // the failure text comes back.
    for (const char* bad : { "-bad", "bad host" }) {
        UseServers(bad, fallback.HostPort());
        EXPECT_EQ(common::GetInternetTime(client_), "07-03-14 18:22:05") << bad;
        UseServers(bad, bad);
        EXPECT_EQ(common::GetInternetTime(client_), kFailure) << bad;
    }
}

TEST_F(InternetTimeTest, RefusedAndSilentServersEndWithinTheirTimeOuts)
{
    testsupport::ClosedPort refused("127.0.0.2");
    DaytimeServer silent("127.0.0.3", "", DaytimeServer::Mode::kSilent);
    UseServers(refused.HostPort(), silent.HostPort());
    // With a 300 ms answer timeout, the refused primary fails at once and the silent fallback
    // after its timeout, well under 3 seconds.
    client_.SetAnswerTimeOut(300);
    const auto start = Clock::now();
    EXPECT_EQ(common::GetInternetTime(client_), kFailure);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(silent.Connections(), 1u);
}

TEST_F(InternetTimeTest, NestedCallWhileWaitingFailsWithoutSwitchingServers)
{
    DaytimeServer primary("127.0.0.2", "", DaytimeServer::Mode::kSilent);
    DaytimeServer fallback("127.0.0.3", testsupport::kNistAnswer20070314);
    UseServers(primary.HostPort(), fallback.HostPort());
    client_.SetAnswerTimeOut(300);

    std::string nested;
    std::string host_after_nested;
    // The pump runs while the outer call waits on the silent primary, and it calls GetInternetTime
    // once. That nested call must fail and leave the host on the primary, while the outer call
    // falls back and succeeds.
    platform::SetMessagePump([&] {
        if (!nested.empty())
            return;
        nested = common::GetInternetTime(client_);
        host_after_nested = client_.Host();
    });
    EXPECT_EQ(common::GetInternetTime(client_), "07-03-14 18:22:05"); // the outer call fell back
    EXPECT_EQ(nested, kFailure);
    EXPECT_EQ(host_after_nested, primary.HostPort());
    EXPECT_EQ(primary.Connections(), 1u);
    // The fallback saw only the outer call's connection.
    EXPECT_EQ(fallback.Connections(), 1u);
}

} // namespace
