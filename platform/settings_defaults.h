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
    // Time servers of the time protocol (RFC 868, TCP port 37), asked in this
    // order: hosts of the national time service that answer it.
    { "MonitorTimeServer1", "time.nist.gov" },
    { "MonitorTimeServer2", "time-a-g.nist.gov" },
    { "MonitorTimeServer3", "time-b-g.nist.gov" },
    { "MonitorTimeServer4", "time-c-g.nist.gov" },
    { "MonitorTimeServer5", "time-d-g.nist.gov" },
    { "MonitorTimeServer6", "time-a-wwv.nist.gov" },
    { "MonitorTimeServer7", "time-b-wwv.nist.gov" },
    { "MonitorTimeServer8", "time-c-wwv.nist.gov" },
    { "MonitorTimeServer9", "time-a-b.nist.gov" },
    { "MonitorTimeServer10", "time-b-b.nist.gov" },
    { "MonitorTimeServer11", "utcnist.colorado.edu" },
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
