#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A host setting: a host name or address, optionally followed by ":port"
// ("127.0.0.2:1313"). An IPv6 address carries a port only in brackets
// ("[::1]:1313"); without brackets all its colons belong to the address.
struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// Splits a host setting; the port is default_port when the text names none.
// A port that is empty, not a decimal number or outside 1..65535 gives none.
std::optional<HostPort> ParseHostPort(std::string_view text, std::uint16_t default_port);

} // namespace platform
