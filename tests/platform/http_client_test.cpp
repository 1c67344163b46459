/*
 * Runs platform::HttpClient against a loopback HTTP server that records each request it receives.
 * The tests check the headers sent, which answers count as failures and with what error text, that
 * proxies from the environment are bypassed, and how the total timeout ends a request to a server
 * that never answers. Two tests install a message pump: a plain Get never calls it, while a Get
 * with pumping enabled calls it during the wait and refuses a request of the same client started
 * from within it.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/message_pump.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

class HttpClientTest : public ::testing::Test {
protected:
    // Pump lambdas capture locals of a test body by reference; clearing the pump here keeps them
    // from being called after that test has returned.
    void TearDown() override { platform::SetMessagePump({}); }

    testsupport::LoopbackHttpServer server_;
    platform::HttpClient client_;
};

TEST_F(HttpClientTest, GetsBodyWithTheSuiteRequestSettings)
{
    server_.Serve("/page.htm", 200, "<b>hello</b>");
    const platform::HttpResult result = client_.Get(server_.Url("/page.htm"), { { "X-Extra", "1" } });
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<b>hello</b>");

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/page.htm");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].Header("Host"), server_.HostPort());
    EXPECT_EQ(requests[0].Header("X-Extra"), "1");
    EXPECT_EQ(requests[0].Header("Authorization"), "");
}

TEST_F(HttpClientTest, RequestHeaderReplacesOneOfTheSameName)
{
    server_.Serve("/", 200, "");
    // The lower-case name replaces the default User-Agent instead of adding a second one, so
    // header names are matched without regard to case.
    client_.SetRequestHeader("user-agent", "Other");
    ASSERT_TRUE(client_.Get(server_.Url("/")).succeeded);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("User-Agent"), "Other");
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
}

TEST_F(HttpClientTest, StatusOtherThan2xxIsAFailureWithTheStatusLine)
{
    struct Case {
        int status;
        const char* error;
    };
    const Case cases[] = { { 404, "HTTP/1.1 404 Not Found" }, { 500, "HTTP/1.1 500 Internal Server Error" },
        { 302, "HTTP/1.1 302 Found" } };
    // The same path is served again in each case; the error is the whole status line, and the body
    // the server sent is dropped.
    for (const Case& c : cases) {
        server_.Serve("/x", c.status, "body");
        const platform::HttpResult result = client_.Get(server_.Url("/x"));
        EXPECT_FALSE(result.succeeded) << c.status;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.body.empty());
    }
    EXPECT_EQ(server_.Requests().size(), 3u); // the redirect was not followed
}

TEST_F(HttpClientTest, EmptyBodyIsASuccess)
{
    server_.Serve("/empty", 200, "");
    const platform::HttpResult result = client_.Get(server_.Url("/empty"));
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.body, "");
}

TEST_F(HttpClientTest, BodyBeyondTheClientsLimitIsAFailure)
{
    struct Case {
        std::size_t limit; // 0: the client's own
        std::size_t size;
        bool taken;
    };
    // With a 4096-byte limit, exactly 4096 bytes are taken and 4097 are refused, so the limit
    // itself is allowed; the client's own limit admits 1 << 20 = 1048576 bytes.
    const Case cases[] = {
        { 4096, 4096, true },
        { 4096, 4097, false },
        { 4096, 1 << 20, false },
        { 0, 1 << 20, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        platform::HttpClient client;
        if (c.limit != 0)
            client.SetMaxBodyBytes(c.limit);
        const std::string body(c.size, 'x');
        server_.Serve("/big", 200, body);
        const platform::HttpResult result = client.Get(server_.Url("/big"));
        EXPECT_EQ(result.succeeded, c.taken);
        EXPECT_EQ(result.body.size(), c.taken ? c.size : 0u);
        EXPECT_EQ(result.error, c.taken ? "" : "Answer too large");
    }
}

TEST_F(HttpClientTest, ProxyFromTheEnvironmentIsNotUsed)
{
    // Nothing listens on this port, so a client that went through the proxy would fail instead of
    // reaching the server.
    testsupport::ClosedPort proxy;
    ::setenv("http_proxy", ("http://" + proxy.HostPort()).c_str(), 1);
    ::setenv("HTTP_PROXY", ("http://" + proxy.HostPort()).c_str(), 1);
    server_.Serve("/", 200, "direct");
    const platform::HttpResult result = client_.Get(server_.Url("/"));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    // The variables are removed before the first ASSERT, which may return from the test, so a
    // failure cannot leave a proxy set for later tests.
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.body, "direct");
}

TEST_F(HttpClientTest, UnreachableHostsAreFailures)
{
    testsupport::ClosedPort closed;
    // A closed port, a host starting with a hyphen, one with a space and a file URL: none reaches
    // an HTTP server, so the status stays 0.
    for (const std::string& url : { "http://" + closed.HostPort() + "/", std::string("http://-bad/"),
             std::string("http://bad host/"), std::string("file:///etc/hostname") }) {
        const platform::HttpResult result = client_.Get(url);
        EXPECT_FALSE(result.succeeded) << url;
        EXPECT_EQ(result.status, 0) << url;
        EXPECT_FALSE(result.error.empty()) << url;
    }
}

TEST_F(HttpClientTest, SilentServerEndsAsAFailureAfterTheTotalTimeOut)
{
    // The silent server takes the connection and never answers, so only the 400 ms total timeout
    // ends the request; a single connection means no retry, and 350 ms allows timer slack.
    server_.SetSilent(true);
    client_.SetTotalTimeoutMs(400);
    const auto start = Clock::now();
    const platform::HttpResult result = client_.Get(server_.Url("/"));
    const auto elapsed = Clock::now() - start;
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(server_.Connections(), 1u);
    EXPECT_GE(elapsed, std::chrono::milliseconds(350));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(HttpClientTest, BlockingRequestDoesNotPump)
{
    int pumped = 0;
    platform::SetMessagePump([&] { ++pumped; });
    server_.SetSilent(true);
    client_.SetTotalTimeoutMs(200);
    EXPECT_FALSE(client_.Get(server_.Url("/")).succeeded);
    EXPECT_EQ(pumped, 0);
}

TEST_F(HttpClientTest, PumpingRequestRefusesANestedRequest)
{
    testsupport::LoopbackHttpServer other;
    other.Serve("/", 200, "other");
    int pumped = 0;
    platform::HttpResult nested;
    platform::SetMessagePump([&] {
        // Only the first pump call starts the nested request; it must come back at once with the
        // refusal, and later calls just count.
        if (++pumped == 1)
            nested = client_.Get(other.Url("/"));
    });
    server_.SetSilent(true);
    client_.SetPumpMessagesWhileWaiting(true);
    client_.SetTotalTimeoutMs(300);

    const auto start = Clock::now();
    const platform::HttpResult outer = client_.Get(server_.Url("/"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(outer.succeeded);
    EXPECT_GT(pumped, 1);
    EXPECT_FALSE(nested.succeeded);
    EXPECT_EQ(nested.error, "A request of this client is already running");
    // The refusal comes before any connection to the other server.
    EXPECT_EQ(other.Connections(), 0u);

    // Once the first request has ended the client takes requests again.
    platform::SetMessagePump({});
    const platform::HttpResult after = client_.Get(other.Url("/"));
    EXPECT_TRUE(after.succeeded) << after.error;
    EXPECT_EQ(after.body, "other");
}

TEST_F(HttpClientTest, PumpingRequestGetsTheBody)
{
    server_.Serve("/", 200, "pumped body");
    client_.SetPumpMessagesWhileWaiting(true);
    const platform::HttpResult result = client_.Get(server_.Url("/"));
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.body, "pumped body");
}

} // namespace
