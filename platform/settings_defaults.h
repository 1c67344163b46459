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

    // The bot control panel. The results database's password goes only onto
    // the bot's command line.
    { "ResultsDbHost", "results-db-host.example" },
    { "ResultsDbPassword", "example-db-pass" },
    { "IrcBannerCommunityChannel", "#community-channel.example" },
    { "IrcBannerCommunityUrl", "http://community-site.example/" },

    // The launcher.

    // The lag monitor.
    { "LogPassword", "QuayReelVennPg" },

    // Wine and the game.
};

} // namespace platform::settings
