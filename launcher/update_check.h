#pragma once

#include <string>

namespace platform {
class HttpClient;
}

namespace launcher {

// The path of the launcher's version file on the suite's web host.
inline constexpr const char* kVersionFilePath = "/pafiledb/uploads/launcher/Harbinet07.txt";

// The server's version text, or none when the request failed in any way.
struct ServerVersion {
    bool fetched = false;
    std::string text;
};
ServerVersion FetchServerVersion(platform::HttpClient& client);

// Whether the server's text names this very version: the whole text, byte for
// byte, nothing trimmed (a trailing line break makes it differ).
bool IsSameVersion(const std::string& serverText, const std::string& programVersion);

// The update question's text: "Go to " + BotHomeDomain + " now?".
std::string UpdateQuestion();

} // namespace launcher
