/*
 * Reads the system's interface list once per query and reshapes it. QueryAdapters makes one entry
 * per non-loopback link, attaches IPv4 addresses by interface name and drops links left with none.
 * QueryInterfaceTable makes a row per link, loopback included, with a type taken from the hardware
 * type and byte counters from the link statistics, then sorts the rows by index. Both hold the
 * list through IfAddrsList, which frees it when the query returns.
 */
#include "platform/ip_helper.h"

#include "platform/unique_fd.h"

#include <net/if.h> // before the kernel headers, which then leave out their own copies

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/if_packet.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace platform {
namespace {

struct IfAddrsFree {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};
using IfAddrsList = std::unique_ptr<ifaddrs, IfAddrsFree>;

// The system's interface and address list; none with the reason in error.
IfAddrsList Snapshot(std::string& error)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // A successful call with no entries also yields no list, with its own text, so callers test
    // only the pointer.
    if (!list)
        error = "No network interfaces";
    return IfAddrsList(list);
}

// An address label ("eth0:1") names its interface before the colon. No
// interface name holds a colon, and asking the system by the whole label is
// no test: it ignores everything from the colon on.
std::string InterfaceOfLabel(const char* label)
{
    // "eth0:1" gives "eth0"; a label without a colon makes find return npos, and substr keeps the
    // whole name.
    const std::string_view name(label);
    return std::string(name.substr(0, name.find(':')));
}

bool IsWireless(const std::string& name)
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    iwreq request {};
    // The request is zeroed and at most IFNAMSIZ - 1 bytes are copied, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    // Only an interface with wireless extensions answers SIOCGIWNAME; any failure, including no
    // socket, counts as wired.
    return ::ioctl(fd.get(), SIOCGIWNAME, &request) == 0;
}

std::uint32_t InterfaceType(unsigned short hardwareType, const std::string& name)
{
    switch (hardwareType) {
    case ARPHRD_ETHER:
        // Wireless interfaces report the Ethernet hardware type, so the wireless test is what
        // tells them apart.
        return IsWireless(name) ? kIfTypeWireless : kIfTypeEthernet;
    case ARPHRD_PPP:
        return kIfTypePpp;
    case ARPHRD_LOOPBACK:
        return kIfTypeLoopback;
    default:
        return kIfTypeOther;
    }
}

} // namespace

AdapterQuery QueryAdapters()
{
    AdapterQuery result;
    std::string error;
    const IfAddrsList list = Snapshot(error);
    if (!list) {
        // A fixed failure code; errorText carries the system's reason.
        result.error = 31;
        result.errorText = error;
        return result;
    }
    // Links come first in the system's order, then the addresses.
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        // Link-level (AF_PACKET) entries make the adapters, one per interface, in list order.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        result.adapters.push_back({ entry->ifa_name, static_cast<std::uint32_t>(link->sll_ifindex), {} });
    }
    // Second pass: each IPv4 address joins the adapter whose name equals the interface part of its
    // label; an address whose interface had no link entry is dropped.
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const std::string name = InterfaceOfLabel(entry->ifa_name);
        const auto adapter = std::find_if(result.adapters.begin(), result.adapters.end(),
            [&](const NetworkAdapter& a) { return a.description == name; });
        if (adapter == result.adapters.end())
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        adapter->addresses.emplace_back(text);
    }
    // An adapter without an IPv4 address has no place in the list.
    std::erase_if(result.adapters, [](const NetworkAdapter& a) { return a.addresses.empty(); });
    // kErrorNoData means the system answered, but no non-loopback link had an IPv4 address.
    if (result.adapters.empty())
        result.error = kErrorNoData;
    return result;
}

std::optional<std::vector<InterfaceRow>> QueryInterfaceTable(std::string* error)
{
    std::string reason;
    const IfAddrsList list = Snapshot(reason);
    if (!list) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    std::vector<InterfaceRow> rows;
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        // Loopback is kept here, unlike in the adapter list.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        InterfaceRow row;
        row.index = static_cast<std::uint32_t>(link->sll_ifindex);
        row.name = entry->ifa_name;
        row.type = InterfaceType(link->sll_hatype, row.name);
        // The ifa_data of a link entry holds its statistics; when it is absent, the counters stay
        // 0.
        if (const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data)) {
            // rx_bytes and tx_bytes are 32-bit fields of rtnl_link_stats, so they wrap just as the
            // row's fields do.
            row.inOctets = stats->rx_bytes;
            row.outOctets = stats->tx_bytes;
        }
        rows.push_back(std::move(row));
    }
    // Sorted by index, whatever order the list came in.
    std::sort(rows.begin(), rows.end(), [](const InterfaceRow& a, const InterfaceRow& b) { return a.index < b.index; });
    return rows;
}

} // namespace platform
