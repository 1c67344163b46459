/*
 * Tests the external-IP helpers: extraction of the text between the IP markers, address
 * validation, and the HTTP lookup. The lookup tests give each test a fresh loopback server and
 * client, point SuiteWebHost at that server through ScopedSettings, and serve the page path. They
 * then check both the lookup's result or error and what the server saw, such as the request count,
 * the headers and the connections. Extraction never validates, so a caller that needs an address
 * must also call IsIpAddress.
 */
#include "common/external_ip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "platform/http_client.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

namespace {

struct ExtractCase {
    const char* body;
    const char* ip;
};

// The table fixes exact results, including cases where only the closing marker is present or the
// markers are out of order, so any change to the search shows here.
TEST(ExtractExternalIP, TakesTheTextBetweenTheFirstMarkers)
{
    const ExtractCase cases[] = {
        { "<IP>84.160.12.7</IP>", "84.160.12.7" },
        { "<html><body><p>Your IP: <IP>84.160.12.7</IP></p></body></html>", "84.160.12.7" },
        { "<IP>1.2.3.4</IP><IP>5.6.7.8</IP>", "1.2.3.4" },
        { "<IP> 1.2.3.4 \r\n</IP>", " 1.2.3.4 \r\n" }, // neither trimmed nor checked
        { "<IP>not an address</IP>", "not an address" },
        { "<IP></IP>", "" }, // adjacent markers
        { "<IP>1.2.3.4", "" }, // no "</IP>"
        { "</IP>x<IP>1.2.3.4", "" }, // "</IP>" ahead of "<IP>"
        { "</IP>x<IP>1.2.3.4</IP>", "" }, // the first "</IP>" counts
        { "abcdefghij</IP>", "defghij" }, // no "<IP>", "</IP>" at 11: positions 4 to 10
        { "abcd</IP>", "d" }, // no "<IP>", "</IP>" at 5: position 4 alone
        { "abc</IP>", "" }, // no "<IP>", "</IP>" at 4: length 0
        { "</IP>", "" },
        { "<ip>1.2.3.4</ip>", "" }, // markers are case-sensitive
        { "", "" },
        { "<IP>", "" },
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(common::ExtractExternalIP(c.body), c.ip) << c.body;
    }
}

TEST(IsIpAddress, TakesAnAddressAsItStandsAndNothingElse)
{
    using namespace std::string_literals;
    // A std::string is used so the case built with the s suffix keeps its embedded zero byte,
    // which a plain char pointer would cut short. Anything padded, zoned, carrying trailing bytes
    // or using leading zeros must be rejected.
    const std::pair<std::string, bool> cases[] = {
        { "84.160.12.7", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "2001:db8::7", true },
        { "::1", true },
        { "::ffff:192.0.2.1", true },
        { "", false },
        { "256.1.1.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "01.2.3.4", false }, // a leading zero reads as octal elsewhere
        { " 1.2.3.4", false },
        { "1.2.3.4\r\n", false },
        { "1.2.3.4\" \"x", false },
        { "1.2.3.4\0\" \"x"s, false }, // nothing after a zero byte is overlooked
        { "fe80::1%eth0", false },
        { "2001:db8::7::1", false },
        { "localhost", false },
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(common::IsIpAddress(text), address) << text;
}

class LookupExternalIPTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "/pafiledb/uploads/launcher/ip.php";

    testsupport::LoopbackHttpServer server_;
    platform::HttpClient client_;
};

TEST_F(LookupExternalIPTest, AsksTheSuiteWebHostForTheIpPage)
{
    // This points the lookup at the loopback server for this test.
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server_.HostPort() } });
    server_.Serve(kPath, 200, "<html><IP>84.160.12.7</IP></html>");
    const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
    ASSERT_TRUE(lookup.ip.has_value()) << lookup.error;
    EXPECT_EQ(*lookup.ip, "84.160.12.7");

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, kPath);
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    // The headers are compared as exact strings, so any change in spacing or order fails.
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST_F(LookupExternalIPTest, AnswerWithoutMarkersIsAnEmptyText)
{
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server_.HostPort() } });
    server_.Serve(kPath, 200, "maintenance");
    const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
    ASSERT_TRUE(lookup.ip.has_value()) << lookup.error;
    // A 200 page without markers is a success with an empty text, not an error.
    EXPECT_EQ(*lookup.ip, "");
}

// The page comes over plain HTTP, so its size is whoever answers' choice:
// the lookup reads a few KB of it at most, and a longer page is a failure.
// The client's own limit, which its other requests use, is left as it was.
TEST_F(LookupExternalIPTest, APageBeyondTheLimitIsAFailureAndTheClientKeepsItsOwnLimit)
{
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server_.HostPort() } });
    const std::string marks = "<IP></IP>";
    const struct {
        std::size_t pageBytes;
        bool found;
    } cases[] = {
        { common::kIpPageMaxBytes, true }, { common::kIpPageMaxBytes + 1, false },
        { 16 * 1024 * 1024, false }, // as much as the client takes at all
    };
    // The client is given a 1 MiB limit first, and it is checked after every lookup. The lookup's
    // smaller page limit must therefore not replace the client's own limit.
    client_.SetMaxBodyBytes(1024 * 1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageBytes);
        // The markers take 9 bytes, so the text is pageBytes minus 9 and the whole page is exactly
        // pageBytes. The kIpPageMaxBytes + 1 case is therefore one byte over the limit.
        const std::string text(c.pageBytes - marks.size(), '7');
        server_.Serve(kPath, 200, "<IP>" + text + "</IP>");
        const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
        if (c.found) {
            EXPECT_EQ(lookup.ip, text);
        } else {
            EXPECT_FALSE(lookup.ip.has_value());
            EXPECT_EQ(lookup.error, "Answer too large");
        }
        EXPECT_EQ(client_.MaxBodyBytes(), 1024u * 1024u);
    }
}

TEST_F(LookupExternalIPTest, StatusOtherThan2xxIsAFailureWithoutRetry)
{
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server_.HostPort() } });
    // A valid body does not rescue a 404. The error is the status line, and a single request shows
    // that there is no retry.
    server_.Serve(kPath, 404, "<IP>1.2.3.4</IP>");
    const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
    EXPECT_FALSE(lookup.ip.has_value());
    EXPECT_EQ(lookup.error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(LookupExternalIPTest, UnreachableWebHostIsAFailure)
{
    testsupport::ClosedPort closed;
    // A closed port, a host starting with a dash and a host containing a space must each give no
    // address and a non-empty error.
    for (const std::string& host : { closed.HostPort(), std::string("-bad"), std::string("bad host") }) {
        testsupport::ScopedSettings settings({ { "SuiteWebHost", host } });
        const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
        EXPECT_FALSE(lookup.ip.has_value()) << host;
        EXPECT_FALSE(lookup.error.empty()) << host;
    }
}

TEST_F(LookupExternalIPTest, SilentWebHostEndsAsAFailureAfterTheTimeOut)
{
    testsupport::ScopedSettings settings({ { "SuiteWebHost", server_.HostPort() } });
    server_.SetSilent(true);
    // The lookup must end within the 5 s bound; one connection shows that it was not retried.
    client_.SetTotalTimeoutMs(500);
    const auto start = std::chrono::steady_clock::now();
    const common::ExternalIpLookup lookup = common::LookupExternalIP(client_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(lookup.ip.has_value());
    EXPECT_EQ(server_.Connections(), 1u);
}

} // namespace
