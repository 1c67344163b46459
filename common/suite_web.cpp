/*
 * Joins the SuiteWebHost setting and a path into an http address, using "/" when the path is
 * empty.
 */
#include "common/suite_web.h"

#include "platform/settings.h"

namespace common {

std::string SuiteWebUrl(std::string_view path)
{
    std::string url = "http://" + platform::settings::Get("SuiteWebHost");
    url += path.empty() ? std::string_view("/") : path;
    return url;
}

} // namespace common
