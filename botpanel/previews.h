#pragma once

#include <array>
#include <string>

namespace botpanel {

// The one line each colour preview shows: General, Host, Client.
inline constexpr std::array<const char*, 3> kPreviewLines = {
    "Tarrow wins the game.",
    "Nice GOAL! for Tarrow.",
    "Nice GOAL! for Tarrow.",
};

// The texts of the "IRC Settings" boxes that the example shows.
struct IrcExampleTexts {
    std::string channel;
    std::string botnick;
    std::string host;
    std::string client;
    std::string spieltyp;
};

// The two lines the bot writes when it joins its channel, both stamped with
// the same time text; the texts are used as they stand.
std::array<std::string, 2> IrcExampleLines(const IrcExampleTexts& texts, const std::string& time);

} // namespace botpanel
