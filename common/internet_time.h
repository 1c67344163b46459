#pragma once

#include <string>
#include <string_view>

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

// True when the text has the form GetInternetTime cuts from a daytime
// answer: digits, "-", ":" and blanks only (the empty text too, as a short
// answer gives). Another server's answer may hold anything at those
// positions; a caller that passes the text on where its form matters checks
// it with this first.
bool IsDaytimeText(std::string_view text);

} // namespace common
