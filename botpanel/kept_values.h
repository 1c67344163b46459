#pragma once

#include "botpanel/bot_command_line.h"

#include <string>

namespace botpanel {

// The bot's banner line and the connection data of its results database,
// held as Base64 texts for the panel's whole run and decoded at every bot
// start. The banner's addresses, the database host and its password come
// from the settings when the panel starts.
class KeptValues {
public:
    KeptValues();

    // Decodes the six texts, each on its own.
    BotConnectionValues Decode() const;

private:
    std::string ircBanner_;
    std::string resultsInsertPrefix_;
    std::string resultsDbHost_;
    std::string resultsDbUser_;
    std::string resultsDbPassword_;
    std::string resultsDbName_;
};

// The banner line: bold, black on white, the bot's addresses, name,
// version and channels between ":::" marks, then the colour reset.
std::string IrcBannerText(
    const std::string& productAddress, const std::string& communityChannel, const std::string& communityAddress);

} // namespace botpanel
