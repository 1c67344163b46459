/*
 * Checks platform::ParseHostPort against a table, with 13 as the default port. A host alone, a
 * bracketed IPv6 address or an unbracketed "::1" takes the default port. An explicit port must be
 * a whole number from 1 to 65535, and a malformed bracket or port gives no value. Empty text is an
 * empty host with the default port.
 */
#include "platform/host_port.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// expected is empty for text that must be rejected.
struct Case {
    const char* text;
    std::optional<platform::HostPort> expected;
};

TEST(ParseHostPort, SplitsHostSettings)
{
    const Case cases[] = {
        { "time-a.nist.gov", platform::HostPort { "time-a.nist.gov", 13 } },
        { "127.0.0.2:1313", platform::HostPort { "127.0.0.2", 1313 } },
        { "127.0.0.2:65535", platform::HostPort { "127.0.0.2", 65535 } },
        { "[::1]:1313", platform::HostPort { "::1", 1313 } },
        { "[::1]", platform::HostPort { "::1", 13 } },
        { "::1", platform::HostPort { "::1", 13 } },
        { "", platform::HostPort { "", 13 } },
        { "host:", std::nullopt },
        { "host:abc", std::nullopt },
        { "host:13x", std::nullopt },
        { "host:0", std::nullopt },
        { "host:65536", std::nullopt },
        { "host:-1", std::nullopt },
        { "[::1", std::nullopt },
        { "[::1]x", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto parsed = platform::ParseHostPort(c.text, 13);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->host, c.expected->host) << c.text;
        EXPECT_EQ(parsed->port, c.expected->port) << c.text;
    }
}

} // namespace
