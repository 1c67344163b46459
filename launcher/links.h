#pragma once

#include <string>

namespace launcher {

// The addresses the Links menu, the Help menu and the About box open.
enum class Link {
    IrcChannel, // "irc://" + IrcNetworkHost + "/Vennick"
    League, // LeagueSiteUrl
    ControllerSite, // ControllerSiteUrl
    NewsSite1, // NewsSiteUrl1
    NewsSite2, // NewsSiteUrl2
    HostSite, // the home page of SuiteWebHost
    BotHomePage, // BotHomePageUrl
    ToolMakerSite, // ToolMakerSiteUrl
};

std::string LinkAddress(Link link);

// Hands the address to the desktop's default handler; the result is ignored.
void OpenLink(Link link);

} // namespace launcher
