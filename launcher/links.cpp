/*
 * Maps each Link to the address it opens, mostly taken from the platform settings, and hands that
 * address to the shell.
 */
#include "launcher/links.h"

#include "common/suite_web.h"
#include "platform/settings.h"
#include "platform/shell.h"

namespace launcher {

std::string LinkAddress(Link link)
{
    using platform::settings::Get;
    switch (link) {
    case Link::IrcChannel:
        return "irc://" + Get("IrcNetworkHost") + "/Vennick";
    case Link::League:
        return Get("LeagueSiteUrl");
    case Link::ControllerSite:
        return Get("ControllerSiteUrl");
    case Link::NewsSite1:
        return Get("NewsSiteUrl1");
    case Link::NewsSite2:
        return Get("NewsSiteUrl2");
    case Link::HostSite:
        // An empty path gives the suite site's home page.
        return common::SuiteWebUrl("");
    case Link::BotHomePage:
        return Get("BotHomePageUrl");
    case Link::ToolMakerSite:
        return Get("ToolMakerSiteUrl");
    }
    // Reached only for a value outside the enum; the empty address then goes to the shell as it
    // is.
    return {};
}

void OpenLink(Link link)
{
    platform::ShellOpen(LinkAddress(link));
}

} // namespace launcher
