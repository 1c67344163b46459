// Adapters, own IP and interface counters inside network namespaces the test
// makes: a bridge with two addresses and a veth pair whose other end
// lies in a second namespace, so the only traffic is the test's own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lagmonitor/measure/adapter_list.h"
#include "lagmonitor/measure/bandwidth.h"
#include "lagmonitor/measure/internet_ip.h"
#include "net_namespace.h"
#include "platform/ip_helper.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

namespace lagmonitor {
namespace {

using test::NetNamespace;

// A UDP socket bound to an address of the namespace it was made in.
class UdpEnd {
public:
    explicit UdpEnd(const char* address)
        : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in self = Address(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0)
            throw std::runtime_error("cannot bind a UDP socket");
    }
    ~UdpEnd() { ::close(fd_); }
    UdpEnd(const UdpEnd&) = delete;
    UdpEnd& operator=(const UdpEnd&) = delete;

    // count datagrams that make Ethernet frames of frame_bytes each.
    void Send(const char* to, int count, std::size_t frame_bytes) const
    {
        const std::string payload(frame_bytes - 14 - 20 - 8, 'x');
        sockaddr_in peer = Address(to);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(::sendto(fd_, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer),
                static_cast<ssize_t>(payload.size()));
    }
    void Receive(int count) const
    {
        char buffer[2048];
        for (int i = 0; i < count; ++i)
            ASSERT_GT(::recv(fd_, buffer, sizeof buffer, 0), 0);
    }

private:
    static sockaddr_in Address(const char* text)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(5000); // inside the test's own namespaces
        ::inet_pton(AF_INET, text, &a.sin_addr);
        return a;
    }
    int fd_;
};

class NetworkMeasureTest : public ::testing::Test {
protected:
    NetworkMeasureTest()
    {
        host_.Ip("link add br0 type bridge");
        host_.Ip("addr add 10.1.0.1/24 dev br0");
        host_.Ip("addr add 10.1.0.2/24 dev br0");
        host_.Ip("link set br0 up");
        host_.Ip("link add va address 02:00:00:00:00:01 type veth peer name vb address 02:00:00:00:00:02 netns "
            + peer_.Name());
        host_.Ip("addr add 10.2.0.1/24 dev va");
        peer_.Ip("addr add 10.2.0.2/24 dev vb");
        // Fixed neighbours: no address resolution traffic besides the test's own.
        host_.Ip("neigh add 10.2.0.2 lladdr 02:00:00:00:00:02 dev va nud permanent");
        peer_.Ip("neigh add 10.2.0.1 lladdr 02:00:00:00:00:01 dev vb nud permanent");
        host_.Ip("link set va up");
        peer_.Ip("link set vb up");
    }

    NetNamespace host_;
    NetNamespace peer_;
};

TEST_F(NetworkMeasureTest, OneRowPerAddressInTheSystemsOrderWithoutLoopback)
{
    host_.Within([] {
        const std::vector<AdapterRow> rows = getipadapterlist();
        const std::uint32_t br0 = ::if_nametoindex("br0");
        const std::uint32_t va = ::if_nametoindex("va");
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].text, "br0 --- 10.1.0.1");
        EXPECT_EQ(rows[1].text, "br0 --- 10.1.0.2");
        EXPECT_EQ(rows[2].text, "va --- 10.2.0.1");
        EXPECT_EQ(rows[0].interfaceIndex, br0);
        EXPECT_EQ(rows[1].interfaceIndex, br0);
        EXPECT_EQ(rows[2].interfaceIndex, va);

        const auto table = platform::QueryInterfaceTable();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->size(), 3u);
        EXPECT_EQ((*table)[0].name, "lo");
        EXPECT_EQ((*table)[0].type, platform::kIfTypeLoopback);
        EXPECT_EQ((*table)[1].type, platform::kIfTypeEthernet);
        EXPECT_EQ((*table)[2].type, platform::kIfTypeEthernet);
        EXPECT_LT((*table)[1].index, (*table)[2].index);
    });
}

TEST_F(NetworkMeasureTest, NoAdapterButLoopbackIsAnErrorOfTheQuery)
{
    NetNamespace empty;
    empty.Within([] {
        try {
            getipadapterlist();
            ADD_FAILURE() << "no error";
        } catch (const AdapterListError& error) {
            EXPECT_STREQ(
                error.what(), "Function GetAdaptersInfo. No adapter information exists for the local computer.");
        }
    });
}

// An address with a label ("v0:1") belongs to the interface named before the
// colon and gives its own row, as every other address does; also when it is
// the adapter's only one.
TEST(LabelledAddressTest, ALabelledAddressGivesARowOfItsInterface)
{
    const struct {
        const char* name;
        std::vector<std::string> addresses; // "ip addr add" arguments for v0
        std::vector<std::string> rows;
    } cases[] = {
        { "only a labelled address", { "10.3.0.1/24 dev v0 label v0:1" }, { "v0 --- 10.3.0.1" } },
        { "a plain and a labelled address", { "10.3.0.1/24 dev v0", "10.3.0.2/24 dev v0 label v0:web" },
            { "v0 --- 10.3.0.1", "v0 --- 10.3.0.2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetNamespace ns;
        ns.Ip("link add v0 type bridge");
        for (const std::string& address : c.addresses)
            ns.Ip("addr add " + address);
        ns.Ip("link set v0 up");
        ns.Within([&] {
            std::vector<std::string> rows;
            try {
                for (const AdapterRow& row : getipadapterlist()) {
                    rows.push_back(row.text);
                    EXPECT_EQ(row.interfaceIndex, ::if_nametoindex("v0"));
                }
            } catch (const AdapterListError& error) {
                rows.push_back(error.what());
            }
            EXPECT_EQ(rows, c.rows);
        });
    }
}

// The counters of the chosen row's interface: the third row is the veth end,
// although the interface table's third row would be another interface.
TEST_F(NetworkMeasureTest, SamplesCountTheChosenInterfacesTrafficInTheUsersNumberFormat)
{
    std::optional<UdpEnd> host_end;
    std::optional<UdpEnd> peer_end;
    host_.Within([&] { host_end.emplace("10.2.0.1"); });
    peer_.Within([&] { peer_end.emplace("10.2.0.2"); });

    const struct {
        const char* locale;
        int frames_in;
        std::size_t frame_in_bytes;
        int frames_out;
        std::vector<std::pair<std::string, std::string>> lines;
    } rounds[] = {
        { "C", 10, 1024, 3, { { "10 KB/s --- Download", "b: " }, { "1.5 KB/s --- Upload", "b: " } } },
        { "de_DE.UTF-8", 3, 512, 0, { { "1,5 KB/s --- Download", "b: " }, { "0 KB/s --- Upload", "b: " } } },
    };
    testsupport::ScopedEnv locale("LC_ALL", "C");
    host_.Within([&] {
        const std::uint32_t va = getipadapterlist().at(2).interfaceIndex;
        std::vector<std::pair<std::string, std::string>> written;
        BandwidthMeter meter([&](const std::string& m, const std::string& p) { written.emplace_back(m, p); });
        meter.bandwidthcheck(1, va); // measures since start-up: not written
        EXPECT_TRUE(written.empty());
        for (const auto& round : rounds) {
            SCOPED_TRACE(round.locale);
            locale.Set(round.locale);
            peer_end->Send("10.2.0.1", round.frames_in, round.frame_in_bytes);
            host_end->Receive(round.frames_in);
            host_end->Send("10.2.0.2", round.frames_out, 512);
            peer_end->Receive(round.frames_out);
            written.clear();
            meter.bandwidthcheck(2, va);
            EXPECT_EQ(written, round.lines);
        }
        // The loopback interface is neither Ethernet nor PPP: empty messages.
        written.clear();
        meter.bandwidthcheck(3, 1);
        EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>> { { "", "b: " }, { "", "b: " } }));
    });
}

TEST_F(NetworkMeasureTest, AutomaticChoiceLoadsThePageOncePerRowUntilTheOwnIpMatches)
{
    host_.Within([] {
        testsupport::LoopbackHttpServer server;
        testsupport::ScopedSettings settings({ { "IpCheckPageUrl", server.Url("/ip") } });
        const std::vector<AdapterRow> rows = getipadapterlist();
        const auto lookup = [] { return getinternetip(); };
        const struct {
            const char* own_ip;
            std::vector<AdapterRow> rows;
            int chosen;
            std::size_t page_loads;
        } cases[] = {
            { "10.1.0.2", rows, 2, 2 }, { "10.2.0.1", { rows[2] }, 1, 0 }, // one row: taken without a page load
            { "192.0.2.7", rows, 0, 3 }, // behind a router: nothing chosen
        };
        std::size_t loads_before = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.own_ip);
            server.Serve("/ip", 200, std::string("<html><body>Current IP Address: ") + c.own_ip + "</body></html>");
            bool autoadapter = false;
            EXPECT_EQ(autodetect(c.rows, autoadapter, lookup), c.chosen);
            EXPECT_EQ(autoadapter, c.chosen != 0);
            EXPECT_EQ(server.Requests().size() - loads_before, c.page_loads);
            loads_before = server.Requests().size();
        }
    });
}

} // namespace
} // namespace lagmonitor
