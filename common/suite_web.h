#pragma once

#include <string>
#include <string_view>

namespace common {

// The http address of a path on the suite's web host (the SuiteWebHost
// setting, which may carry a port). The path starts with "/"; an empty path
// gives the host's home page.
std::string SuiteWebUrl(std::string_view path);

} // namespace common
