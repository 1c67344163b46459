#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace platform::settings {

// Built-in values of every setting. Addresses of the suite's own sites carry
// the ".example" domain: an installation names its own hosts in the settings
// file. The public time servers answer in the NIST daytime format.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kDefaults { {
    { "SuiteWebHost", "suite-web-host.example" },
    { "PrimaryDaytimeServer", "time-a.nist.gov" },
    { "FallbackDaytimeServer", "time-b.nist.gov" },
    { "PingTargetHost", "ping-target-host.example" },
    { "BotHomePageUrl", "http://bot-home-page.example/" },
    { "ControllerSiteUrl", "http://controller-site.example/" },
    { "IrcNetworkHost", "irc.quakenet.org" },
    { "LogPassword", "QuayReelVennPg" },
} };

} // namespace platform::settings
