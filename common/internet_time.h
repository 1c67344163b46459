#pragma once

#include <string>

namespace platform {
class DaytimeClient;
}

namespace common {

// What GetInternetTime gives when neither server answered.
inline constexpr const char* kNoInternetTime = "could not detect time. server down?";

// Sets up a program's daytime client: the primary daytime server, port 13,
// one second for the name lookup and for the connection.
void PrepareDaytimeClient(platform::DaytimeClient& client);

// The current UTC date and time from a daytime server in the NIST format
// ("07-03-14 18:22:05"), or kNoInternetTime. When the client's server fails,
// the client switches to the fallback server for the rest of the run and
// asks once more. Pumps window messages while it waits.
std::string GetInternetTime(platform::DaytimeClient& client);

} // namespace common
