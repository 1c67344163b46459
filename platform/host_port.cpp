/*
 * Splits a host setting into host and port: a leading bracket marks an IPv6 address, a single
 * colon separates the port, and anything else is all host.
 */
#include "platform/host_port.h"

#include <charconv>

namespace platform {
namespace {

std::optional<std::uint16_t> ParsePort(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    unsigned value = 0;
    // from_chars must consume every digit: "80x" stops early and is refused, and a value too large
    // for unsigned reports an error.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<HostPort> ParseHostPort(std::string_view text, std::uint16_t default_port)
{
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The brackets are dropped: "[::1]:1313" gives host "::1" and port 1313; "[]" gives an
        // empty host.
        HostPort result { std::string(text.substr(1, close - 1)), default_port };
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty())
            return result;
        if (rest.front() != ':')
            return std::nullopt;
        const auto port = ParsePort(rest.substr(1));
        if (!port)
            return std::nullopt;
        result.port = *port;
        return result;
    }
    const auto colon = text.find(':');
    // With no colon, or two or more, the whole text is the host with the default port, so an
    // unbracketed "::1" stays whole.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
        return HostPort { std::string(text), default_port };
    }
    const auto port = ParsePort(text.substr(colon + 1));
    if (!port)
        return std::nullopt;
    return HostPort { std::string(text.substr(0, colon)), *port };
}

} // namespace platform
