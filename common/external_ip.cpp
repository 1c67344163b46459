#include "common/external_ip.h"

#include "common/suite_web.h"
#include "common/text_copy.h"
#include "platform/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace common {
namespace {

// 1-based position of the first occurrence, 0 when absent.
long PositionOf(const std::string& body, const char* marker)
{
    const auto found = body.find(marker);
    return found == std::string::npos ? 0 : static_cast<long>(found) + 1;
}

} // namespace

// Both markers are searched from the start of the body, case-sensitively.
// The text starts 4 characters after "<IP>" and ends before "</IP>"; when
// "</IP>" is missing, comes first or directly follows "<IP>", the text is
// empty. Without "<IP>" the text runs from position 4 to just before "</IP>".
// No trimming and no check of the address form.
std::string ExtractExternalIP(const std::string& body)
{
    const long start_marker = PositionOf(body, "<IP>");
    const long end_marker = PositionOf(body, "</IP>");
    return CopyText(body, start_marker + 4, end_marker - start_marker - 4);
}

bool IsIpAddress(std::string_view text)
{
    // An address is short; anything longer cannot be one. The parser reads
    // up to the first zero byte, so a text holding one is refused here.
    constexpr std::size_t kLongestAddress = INET6_ADDRSTRLEN;
    if (text.empty() || text.size() >= kLongestAddress || text.find('\0') != std::string_view::npos)
        return false;
    const std::string address(text);
    in6_addr parsed {};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 || ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

ExternalIpLookup LookupExternalIP(platform::HttpClient& client)
{
    const std::size_t clientLimit = client.MaxBodyBytes();
    client.SetMaxBodyBytes(kIpPageMaxBytes);
    const platform::HttpResult result = client.Get(SuiteWebUrl(kIpPagePath));
    client.SetMaxBodyBytes(clientLimit);
    if (!result.succeeded)
        return { std::nullopt, result.error };
    return { ExtractExternalIP(result.body), {} };
}

} // namespace common
