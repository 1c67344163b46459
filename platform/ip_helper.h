#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The system's network adapters and interface counters, in the shapes the
// monitor's adapter list and bandwidth samples expect.
namespace platform {

// One network adapter with its IPv4 addresses, in the adapter's address order.
struct NetworkAdapter {
    std::string description; // the interface name
    std::uint32_t interfaceIndex = 0;
    std::vector<std::string> addresses; // dotted IPv4 texts
};

// The answer of the adapter query: error 0 and the adapters in the order the
// system lists them (loopback left out), or an error code with its text.
struct AdapterQuery {
    // 0, or 232 when the computer has no adapter besides loopback, or another
    // code when the system could not be asked (the text says why).
    std::uint32_t error = 0;
    std::string errorText;
    std::vector<NetworkAdapter> adapters;
};

inline constexpr std::uint32_t kErrorNoData = 232;

AdapterQuery QueryAdapters();

// Interface types as the interface table gives them.
inline constexpr std::uint32_t kIfTypeOther = 1;
inline constexpr std::uint32_t kIfTypeEthernet = 6;
inline constexpr std::uint32_t kIfTypePpp = 23;
inline constexpr std::uint32_t kIfTypeLoopback = 24;
inline constexpr std::uint32_t kIfTypeWireless = 71;

// One row of the interface table. The octet counters wrap at 2^32, as the
// table's 32-bit counters do.
struct InterfaceRow {
    std::uint32_t index = 0;
    std::string name;
    std::uint32_t type = kIfTypeOther;
    std::uint32_t inOctets = 0;
    std::uint32_t outOctets = 0;
};

// Every interface of the system, sorted by index (loopback first); none,
// with the reason in error when given, when the system cannot be asked.
std::optional<std::vector<InterfaceRow>> QueryInterfaceTable(std::string* error = nullptr);

} // namespace platform
