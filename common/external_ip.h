#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class HttpClient;
}

namespace common {

// The path of the IP page on the suite's web host.
inline constexpr const char* kIpPagePath = "/pafiledb/uploads/launcher/ip.php";

// The most of the IP page the lookup reads. The address between the markers,
// amid some markup, fits many times over; a longer answer is a failed lookup
// ("Answer too large"), so no page can hand its callers more than this to
// hold, write or show, however large it is.
inline constexpr std::size_t kIpPageMaxBytes = 8 * 1024;

// The outcome of an external-IP lookup: the text the page gave, or no text
// and the HTTP client's error message.
struct ExternalIpLookup {
    std::optional<std::string> ip;
    std::string error;
};

// The text between the first "<IP>" and the first "</IP>" of a body, cut
// by the position rules of the lookup (see external_ip.cpp).
std::string ExtractExternalIP(const std::string& body);

// True when the text is an IP address as it stands: an IPv4 dotted quad
// ("203.0.113.7", no leading zeros) or an IPv6 address ("2001:db8::7"), with
// nothing around it. The lookup hands on whatever the page said; a caller that
// passes the text on where its form matters checks it with this first.
bool IsIpAddress(std::string_view text);

// Asks the suite's web host for the caller's external IP with the program's
// HTTP client, reading at most kIpPageMaxBytes of the page; the client's own
// body limit is as before afterwards. Blocks until the request ends; no retry.
ExternalIpLookup LookupExternalIP(platform::HttpClient& client);

} // namespace common
