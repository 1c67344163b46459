#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The own Internet IP as the league's IP-check page shows it.
namespace lagmonitor {

// The time limit of one page load.
inline constexpr long kIpCheckTimeoutMs = 15'000;

// The most of the page read: a label and an address take a few dozen bytes;
// a longer answer counts as a page that cannot be loaded.
inline constexpr std::size_t kIpCheckPageMaxBytes = 4096;

// What the look-up gives when the page shows no address.
inline constexpr const char* kNoInternetIp = "n/a";

// The inner HTML of the page's <body> element; the whole text when the page
// has no body element.
std::string BodyInnerHtml(std::string_view html);

// The address in the body text of the page: the text two characters after
// the first ":" (without a ":", from the second character) up to the first
// "<", else up to the first blank, else to its end, when that is an IPv4 or
// IPv6 address as it stands; else, and when the text holds "TABLE", "n/a".
std::string InternetIpFromBody(std::string_view body);

// Loads the IP-check page (setting "IpCheckPageUrl") with the window's
// messages handled while it waits, and gives the address, or "n/a" when the
// page cannot be loaded within the time limit, is longer than
// kIpCheckPageMaxBytes or shows no address.
std::string getinternetip(long timeoutMs = kIpCheckTimeoutMs);

} // namespace lagmonitor
