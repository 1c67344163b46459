#include "lagmonitor/measure/internet_ip.h"

#include "common/external_ip.h"
#include "platform/ascii_text.h"
#include "platform/http_client.h"
#include "platform/settings.h"

#include <algorithm>

namespace lagmonitor {
namespace {

// The position of the first "<body" start tag, or npos.
std::size_t BodyTagStart(const std::string& lower)
{
    for (std::size_t at = lower.find("<body"); at != std::string::npos; at = lower.find("<body", at + 1)) {
        const std::size_t after = at + 5;
        if (after >= lower.size() || lower[after] == '>' || lower[after] == '/' || lower[after] == ' '
            || lower[after] == '\t' || lower[after] == '\r' || lower[after] == '\n')
            return at;
    }
    return std::string::npos;
}

} // namespace

std::string BodyInnerHtml(std::string_view html)
{
    const std::string lower = platform::AsciiLowerCase(html);
    const std::size_t tag = BodyTagStart(lower);
    if (tag == std::string::npos)
        return std::string(html);
    const std::size_t open_end = lower.find('>', tag);
    if (open_end == std::string::npos)
        return {};
    const std::size_t start = open_end + 1;
    std::size_t end = lower.rfind("</body");
    if (end == std::string::npos || end < start)
        end = html.size();
    return std::string(html.substr(start, end - start));
}

std::string InternetIpFromBody(std::string_view body)
{
    if (body.find("TABLE") != std::string_view::npos)
        return kNoInternetIp;
    const std::size_t colon = body.find(':');
    const std::size_t start = colon == std::string_view::npos ? 1 : colon + 2;
    if (start >= body.size())
        return kNoInternetIp;
    std::string_view part = body.substr(start);
    if (const auto lt = part.find('<'); lt != std::string_view::npos)
        part = part.substr(0, lt);
    else if (const auto blank = part.find(' '); blank != std::string_view::npos)
        part = part.substr(0, blank);
    // The line end of a page's last line is no part of the address.
    constexpr std::string_view kLineSpace = " \t\r\n";
    part.remove_suffix(part.size() - std::min(part.size(), part.find_last_not_of(kLineSpace) + 1));
    // The text goes into the log's header and the window, and the page is
    // anyone's to write: only an address is taken. A page whose address
    // ends its body has neither "<" nor a blank after it.
    return common::IsIpAddress(part) ? std::string(part) : kNoInternetIp;
}

std::string getinternetip(long timeoutMs)
{
    platform::HttpClient client;
    client.SetPumpMessagesWhileWaiting(true);
    client.SetConnectTimeoutMs(timeoutMs);
    client.SetTotalTimeoutMs(timeoutMs);
    client.SetMaxBodyBytes(kIpCheckPageMaxBytes);
    const platform::HttpResult page = client.Get(platform::settings::Get("IpCheckPageUrl"));
    if (!page.succeeded)
        return kNoInternetIp;
    return InternetIpFromBody(BodyInnerHtml(page.body));
}

} // namespace lagmonitor
