/*
 * Handles the league's version file and the addresses around it. ParseVersionFile splits the body
 * into the version text and the download address, and IsCurrentVersion compares the version text
 * with this program's. NoticeText shortens a new version's text for the notice. DownloadAddress
 * keeps the address only if it is a plain http or https link, and otherwise falls back to the
 * forum page. The league site comes from the settings with trailing slashes removed, so the page
 * paths join it with exactly one slash.
 */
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
    // A setting "site//" becomes "site", and an empty setting makes the home page "/".
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

} // namespace

std::optional<VersionFile> ParseVersionFile(std::string_view body)
{
    // A body that is too long gives none. A body with no split point gives an empty VersionFile
    // instead.
    if (body.size() > kVersionFileMaxBytes)
        return std::nullopt;
    // The last digit followed by a line feed decides, so the search starts
    // at the end and the two texts are copied once.
    for (std::size_t end = body.size(); end >= 2; --end) {
        const char digit = body[end - 2];
        if (body[end - 1] == '\n' && digit >= '0' && digit <= '9')
            return VersionFile { std::string(body.substr(0, end - 1)), std::string(body.substr(end)) };
    }
    // With no digit before a line feed, both texts are empty, which IsCurrentVersion reports as
    // not current.
    return VersionFile {};
}

std::string NoticeText(std::string_view newversion)
{
    std::string text = "New Pingrove Version available: ";
    std::size_t lines = 1;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < newversion.size()) {
        // A line feed after the kShownVersionLines-th shown line ends the text with "...". The
        // remaining lines are never shown.
        if (newversion[at] == '\n') {
            if (lines == kShownVersionLines)
                return text + "...";
            text += '\n';
            ++lines;
            characters = 0;
            ++at;
            continue;
        }
        // A line longer than kShownLineChars gets "..." and its rest is skipped up to its line
        // feed.
        if (characters == kShownLineChars) {
            text += "...";
            const std::size_t lineEnd = newversion.find('\n', at);
            at = lineEnd == std::string_view::npos ? newversion.size() : lineEnd;
            continue;
        }
        // A character's bytes stay together.
        std::size_t end = at + 1;
        // UTF-8 continuation bytes (10xxxxxx) are taken along with their lead byte. A two-byte "ü"
        // therefore counts as one character and is never split.
        while (end < newversion.size() && (static_cast<unsigned char>(newversion[end]) & 0xC0) == 0x80)
            ++end;
        text.append(newversion.substr(at, end - at));
        ++characters;
        at = end;
    }
    return text;
}

bool IsCurrentVersion(const VersionFile& file)
{
    // Only a version text equal to kVersionText, byte for byte, counts as current. Blanks or a
    // trailing line break make it differ.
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
    // The version file is always fetched over plain http, from the media host setting.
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
