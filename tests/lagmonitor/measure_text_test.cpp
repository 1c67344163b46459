// The texts of the measurements that need no network: the own IP taken from
// the IP-check page, the bandwidth figures and the process line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lagmonitor/measure/bandwidth.h"
#include "lagmonitor/measure/internet_ip.h"
#include "lagmonitor/measure/process_line.h"
#include "platform/clock.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

namespace lagmonitor {
namespace {

TEST(InternetIp, TakesTheAddressAfterTheLabelOfTheLoadedPage)
{
    testsupport::LoopbackHttpServer server;
    testsupport::ScopedSettings settings({ { "IpCheckPageUrl", server.Url("/ip") } });
    const struct {
        const char* page;
        const char* ip;
    } cases[] = {
        { "<html><body>Current IP Address: 84.12.3.4</body></html>", "84.12.3.4" },
        { "<HTML><BODY bgcolor=white>IP: 84.12.3.4<br>more</BODY></HTML>", "84.12.3.4" },
        { "<body>\nIP: 84.12.3.4 (cached)</body>", "84.12.3.4" },
        { "<body>IP: 84.12.3.4</body>", "84.12.3.4" }, // neither "<" nor a blank after it
        { "<body><TABLE><tr><td>IP: 84.12.3.4</td></tr></TABLE></body>", "n/a" },
        { "Your IP: 84.12.3.4", "84.12.3.4" }, // no body element: the whole page
        { "<body>x84.12.3.4</body>", "84.12.3.4" }, // no colon: from the second character
        { "<body>IP: 2001:db8::7<br></body>", "2001:db8::7" },
        // Nothing but an address is taken: the text goes into the log's
        // header and the window as it is.
        { "<body>IP:</body>", "n/a" },
        { "Your IP: 10.3.0.1\r\np: 11:45:10 - 72 bytes from 203.0.113.7: icmp_seq=3490 ttl=118 time=12 ms", "n/a" },
        { "Your IP: 10.3.0.1\n", "10.3.0.1" }, // the page's last line end
        { "<html><body>\nYour IP: 84.12.3.4\r\n</body></html>", "84.12.3.4" },
        { "<body>IP: \x1b[8m84.12.3.4</body>", "n/a" },
        { "<body>IP: unknown (cached)</body>", "n/a" },
        { "<body>IP: 84.12.3.400<br></body>", "n/a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        server.Serve("/ip", 200, c.page);
        EXPECT_EQ(getinternetip(), c.ip);
    }
}

TEST(InternetIp, PageThatCannotBeLoadedGivesNotAvailableWithinTheTimeLimit)
{
    testsupport::LoopbackHttpServer server;
    server.Serve("/ip", 404, "<body>IP: 84.12.3.4</body>");
    testsupport::LoopbackHttpServer silent;
    silent.SetSilent(true);
    testsupport::ClosedPort closed;
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        { "not found", server.Url("/ip") },
        { "refused", "http://" + closed.HostPort() + "/ip" },
        { "never answers", silent.Url("/ip") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedSettings settings({ { "IpCheckPageUrl", c.url } });
        const std::uint64_t start = platform::TickCountMs();
        EXPECT_EQ(getinternetip(500), "n/a");
        EXPECT_LT(platform::TickCountMs() - start, 5000u);
    }
}

// The page is read up to a few KB: a longer one counts as a page that
// cannot be loaded, however its text reads. A page of the largest size read
// is the control.
TEST(InternetIp, PageLongerThanAFewKilobytesGivesNotAvailable)
{
    testsupport::LoopbackHttpServer server;
    testsupport::ScopedSettings settings({ { "IpCheckPageUrl", server.Url("/ip") } });
    const std::string answer = "<html><body>IP: 84.12.3.4</body></html>";
    const struct {
        const char* name;
        std::string page;
        const char* ip;
    } cases[] = {
        { "16 MB without \"<\" or a blank", "Your IP: " + std::string(16 * 1024 * 1024 - 9, '1'), "n/a" },
        { "an address, one byte too many", answer + std::string(kIpCheckPageMaxBytes + 1 - answer.size(), ' '), "n/a" },
        { "an address at the largest size read", answer + std::string(kIpCheckPageMaxBytes - answer.size(), ' '),
            "84.12.3.4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/ip", 200, c.page);
        const std::string ip = getinternetip();
        EXPECT_TRUE(ip == c.ip) << ip.size() << " bytes: " << ip.substr(0, 40);
    }
}

TEST(KilobytesText, HundredthsRoundedHalfToEvenWithoutTrailingZeros)
{
    const struct {
        std::int32_t octets;
        char separator;
        const char* text;
    } cases[] = {
        { 1536, '.', "1.5" },
        { 1536, ',', "1,5" },
        { 0, '.', "0" },
        { 1024, '.', "1" },
        { 128, '.', "0.12" }, // 0.125: ties go to the even hundredth
        { 384, '.', "0.38" }, // 0.375
        { 5, '.', "0" },
        { -10, '.', "-0.01" },
        { 1258291, ',', "1228,8" },
        { INT32_MIN, '.', "-2097152" },
        { INT32_MAX, '.', "2097152" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KilobytesText(c.octets, c.separator), c.text) << c.octets;
}

// A burst of the one-second timer against an interface table fixture whose
// counters the test sets.
TEST(BandwidthMeter, BurstWritesSamplesTwoToFourThenStopsTheTimer)
{
    std::vector<platform::InterfaceRow> table = {
        { 1, "lo", platform::kIfTypeLoopback, 0, 0 },
        { 2, "eth0", platform::kIfTypeEthernet, 0xFFFFFF00u, 7 },
        { 3, "wlan0", platform::kIfTypeWireless, 0, 0 },
    };
    std::vector<std::string> written;
    BandwidthMeter meter(
        [&](const std::string& m, const std::string&) { written.push_back(m); }, [&] { return std::optional(table); });
    testsupport::ScopedEnv locale("LC_ALL", "C");

    EXPECT_TRUE(meter.Timer1Timer(2)); // sample 1: since start-up, counters from 0
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(meter.lastinoctets, 0xFFFFFF00u);
    table[1].inOctets = 0x100; // the counter wrapped: 512 octets
    table[1].outOctets = 7 + 2048;
    EXPECT_TRUE(meter.Timer1Timer(2));
    EXPECT_EQ(written, (std::vector<std::string> { "0.5 KB/s --- Download", "2 KB/s --- Upload" }));
    EXPECT_TRUE(meter.Timer1Timer(2));
    EXPECT_TRUE(meter.Timer1Timer(3)); // a wireless interface: empty messages
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written[4], "");
    EXPECT_EQ(written[5], "");
    EXPECT_FALSE(meter.Timer1Timer(2));
    EXPECT_EQ(meter.bandwidthsamples, 0);
    EXPECT_EQ(written.size(), 6u);

    // A table the system does not give: nothing written for that sample.
    BandwidthMeter broken([&](const std::string& m, const std::string&) { written.push_back(m); },
        [] { return std::optional<std::vector<platform::InterfaceRow>>(); });
    broken.bandwidthcheck(2, 2);
    EXPECT_EQ(written.size(), 6u);
}

TEST(ProcessLine, NamesSortedWithoutRegardToCaseEachFollowedByTheSeparator)
{
    const struct {
        std::vector<std::string> names;
        const char* line;
    } cases[] = {
        { { "b.exe", "A.exe", "c.exe" }, "A.exe - b.exe - c.exe - " },
        { { "wine", "Fifa07.exe", "bash", "bash" }, "bash - bash - Fifa07.exe - wine - " },
        { {}, "" },
        // Each name as the log shows it, and sorted so.
        { { "b.exe", "a\r\nc.exe", "\x7fz.exe", "\x1b[8mA.exe" }, "?[8mA.exe - ?z.exe - a??c.exe - b.exe - " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessLine(c.names), c.line);
    EXPECT_NE(TakeProcessLine().find("lagmonitor_measure_tests - "), std::string::npos);
}

} // namespace
} // namespace lagmonitor
