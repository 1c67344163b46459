#include "lagmonitor/rules/update_check.h"

#include "lagmonitor/rules/run_header.h"
#include "platform/ascii_text.h"
#include "platform/settings.h"

#include <algorithm>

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

std::string DownloadAddress(std::string_view downloadurl)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t first = downloadurl.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return ForumPageUrl();
    const std::string_view address = downloadurl.substr(first, downloadurl.find_last_not_of(kBlanks) - first + 1);
    const auto hasScheme = [&](std::string_view scheme) {
        return address.size() > scheme.size()
            && platform::EqualsIgnoringAsciiCase(address.substr(0, scheme.size()), scheme);
    };
    // Inner blanks or control characters would make the opener read another address.
    const bool clean = std::none_of(
        address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
    if (clean && (hasScheme("http://") || hasScheme("https://")))
        return std::string(address);
    return ForumPageUrl();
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
