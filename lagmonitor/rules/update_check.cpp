#include "lagmonitor/rules/update_check.h"

#include "lagmonitor/rules/run_header.h"
#include "platform/settings.h"

namespace lagmonitor {
namespace {

std::string LeagueSite()
{
    std::string site = platform::settings::Get("MonitorLeagueSite");
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

} // namespace

VersionFile ParseVersionFile(std::string_view body)
{
    VersionFile file;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        if (body[i] >= '0' && body[i] <= '9' && body[i + 1] == '\n') {
            file.newversion = std::string(body.substr(0, i + 1));
            file.downloadurl = std::string(body.substr(i + 2));
        }
    }
    return file;
}

bool IsCurrentVersion(const VersionFile& file)
{
    return file.newversion == kVersionText;
}

std::string VersionFileUrl()
{
    return "http://" + platform::settings::Get("MonitorMediaHost") + "/gfx/media/pingrove/version.txt";
}

std::string LeagueHomePageUrl()
{
    return LeagueSite() + "/";
}

std::string ForumPageUrl()
{
    return LeagueSite() + "/de/forum/1535/120987/";
}

} // namespace lagmonitor
