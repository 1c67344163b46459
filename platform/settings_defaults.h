#pragma once

#include <string_view>
#include <utility>

namespace platform::settings {

// Built-in values of every setting. Addresses of the suite's own sites carry
// the ".example" domain: an installation names its own hosts in the settings
// file. The public time servers answer in the NIST daytime format.
inline constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
    // Shared by several programs.
    { "SuiteWebHost", "suite-web-host.example" },
    { "PrimaryDaytimeServer", "time-a.nist.gov" },
    { "FallbackDaytimeServer", "time-b.nist.gov" },
    { "PingTargetHost", "ping-target-host.example" },
    { "BotHomePageUrl", "http://bot-home-page.example/" },
    { "ControllerSiteUrl", "http://controller-site.example/" },
    { "IrcNetworkHost", "irc.quakenet.org" },

    // The bot control panel.

    // The launcher.
    { "TamberloWindowTitle", "Tamberlo - Direct IP" },
    { "BotHomeDomain", "bot-home-page.example" },
    { "LeagueSiteUrl", "http://league-site.example/" },
    { "NewsSiteUrl1", "http://news-site-1.example/" },
    { "NewsSiteUrl2", "http://news-site-2.example/" },
    { "ToolMakerSiteUrl", "http://tool-maker-site.example/" },

    // The lag monitor.
    { "LogPassword", "QuayReelVennPg" },

    // Wine and the game.
};

} // namespace platform::settings
