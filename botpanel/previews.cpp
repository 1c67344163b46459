/*
 * Builds the two example lines the bot writes on joining a channel, each prefixed by the time in
 * parentheses.
 */
#include "botpanel/previews.h"

namespace botpanel {

std::array<std::string, 2> IrcExampleLines(const IrcExampleTexts& texts, const std::string& time)
{
    const std::string stamp = "(" + time + ")";
    return {
        stamp + " ^" + texts.botnick + " has joined " + texts.channel,
        stamp + " " + texts.spieltyp + " between " + texts.host + " and " + texts.client + ".",
    };
}

} // namespace botpanel
