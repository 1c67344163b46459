/*
 * Fetches the launcher's version text from the suite's web host, compares it with the running
 * version, and builds the update question from the BotHomeDomain setting.
 */
#include "launcher/update_check.h"

#include "common/suite_web.h"
#include "platform/http_client.h"
#include "platform/settings.h"

namespace launcher {

ServerVersion FetchServerVersion(platform::HttpClient& client)
{
    platform::HttpResult result = client.Get(common::SuiteWebUrl(kVersionFilePath));
    // Any failed request gives fetched false with an empty text.
    if (!result.succeeded)
        return {};
    return { true, std::move(result.body) };
}

bool IsSameVersion(const std::string& serverText, const std::string& programVersion)
{
    return serverText == programVersion;
}

std::string UpdateQuestion()
{
    return "Go to " + platform::settings::Get("BotHomeDomain") + " now?";
}

} // namespace launcher
