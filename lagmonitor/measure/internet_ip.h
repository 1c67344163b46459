#pragma once

#include <string>
#include <string_view>

// The own Internet IP as the league's IP-check page shows it.
namespace lagmonitor {

// The time limit of one page load.
inline constexpr long kIpCheckTimeoutMs = 15'000;

// The inner HTML of the page's <body> element; the whole text when the page
// has no body element.
std::string BodyInnerHtml(std::string_view html);

// The address in the body text of the page: "n/a" when the text holds
// "TABLE"; else the text two characters after the first ":" up to the first
// "<", else up to the first blank, else to its end.
std::string InternetIpFromBody(std::string_view body);

// Loads the IP-check page (setting "IpCheckPageUrl") with the window's
// messages handled while it waits, and gives the address, or "n/a" when the
// page cannot be loaded within the time limit.
std::string getinternetip(long timeoutMs = kIpCheckTimeoutMs);

} // namespace lagmonitor
