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
    { "TamberloWindowTitle", "Tamberlo - Direct IP" },
    { "BotHomeDomain", "bot-home-page.example" },
    { "LeagueSiteUrl", "http://league-site.example/" },
    { "NewsSiteUrl1", "http://news-site-1.example/" },
    { "NewsSiteUrl2", "http://news-site-2.example/" },
    { "ToolMakerSiteUrl", "http://tool-maker-site.example/" },

    // The lag monitor.
    { "LogPassword", "QuayReelVennPg" },
    { "IpCheckPageUrl", "http://ip-check-page.example/" },
    // Time servers of the time protocol (RFC 868, TCP port 37), asked in this order.
    { "MonitorTimeServer1", "time1.pingrove-clock.example" },
    { "MonitorTimeServer2", "time2.pingrove-clock.example" },
    { "MonitorTimeServer3", "time3.pingrove-clock.example" },
    { "MonitorTimeServer4", "time4.pingrove-clock.example" },
    { "MonitorTimeServer5", "time5.pingrove-clock.example" },
    { "MonitorTimeServer6", "time6.pingrove-clock.example" },
    { "MonitorTimeServer7", "time7.pingrove-clock.example" },
    { "MonitorTimeServer8", "time8.pingrove-clock.example" },
    { "MonitorTimeServer9", "time9.pingrove-clock.example" },
    { "MonitorTimeServer10", "time10.pingrove-clock.example" },
    { "MonitorTimeServer11", "time11.pingrove-clock.example" },
    // The league's web site (home page, forum) and its media server (version file).
    { "MonitorLeagueSite", "http://varlo-league.example" },
    { "MonitorMediaHost", "media.varlo-league.example" },
    { "MonitorContactMail", "E-Mail: pingrove@varlo-league.example" },
    { "MonitorContactMessenger", "ICQ: 000-000-000" },
    { "MonitorContactIrc", "IRC: #varlo @ the league's IRC network" },
    // Timer intervals of a run; only tests shorten them.
    { "MeasureIntervalMs", "30000" },
    { "ClockUpdateIntervalMs", "180000" },
};

} // namespace platform::settings
