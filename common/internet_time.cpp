#include "common/internet_time.h"

#include "common/text_copy.h"
#include "platform/daytime_client.h"
#include "platform/settings.h"

#include <algorithm>

namespace common {

void PrepareDaytimeClient(platform::DaytimeClient& client)
{
    client.SetHost(platform::settings::Get("PrimaryDaytimeServer"));
    client.SetPort(platform::DaytimeClient::kDefaultPort);
    client.SetTimeOut(platform::DaytimeClient::kDefaultTimeOutMs);
}

std::string GetInternetTime(platform::DaytimeClient& client)
{
    // Called again from a handler that runs while this client waits: the
    // client refuses a second request, and that refusal says nothing about
    // the server, so the server choice stays as it is.
    if (client.Busy())
        return kNoInternetTime;

    platform::DaytimeAnswer answer = client.Request();
    if (!answer.succeeded) {
        client.SetHost(platform::settings::Get("FallbackDaytimeServer"));
        answer = client.Request();
        if (!answer.succeeded)
            return kNoInternetTime;
    }
    // In the NIST format the characters 8 to 24 are the date and the UTC time.
    return CopyText(answer.text, 8, 17);
}

bool IsDaytimeText(std::string_view text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == ':' || c == ' '; });
}

} // namespace common
