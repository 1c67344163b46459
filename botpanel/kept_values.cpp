/*
 * Builds the bot's banner and the texts for connecting to the results database. The constructor
 * Base64-encodes the values taken from settings and stores the fixed ones already encoded. Decode
 * turns all six back into a BotConnectionValues.
 */
#include "botpanel/kept_values.h"

#include "platform/codec.h"
#include "platform/settings.h"

namespace botpanel {
namespace {

// "harbinet", "vennick07" and the start of the bot's results insert.
constexpr const char* kResultsDbUser = "aGFyYmluZXQ=";
constexpr const char* kResultsDbName = "dmVubmljazA3";
constexpr const char* kResultsInsertPrefix
    = "SU5TRVJUIElOVE8gdmVubmljayAoaG9zdCwgY2xpZW50LCBob3N0Z29hbHMsIGNsaWVudGdvYWxzLCBmaW5hbCwgc3BlZWQsIGxldmVsLCB0"
      "aW1lLCBwZW5hbHRpZXMsIHNob3RzLCBjb3JuZXJzLCBvZmZzaWRlcywgZm91bHMsIGR1ZWxzd29uLCBwYXNzcmF0ZSxpcCkgVkFMVUVTKCc=";

std::string Decoded(const std::string& text)
{
    // A text that fails to decode gives an empty string, not an error.
    return platform::codec::Base64Decode(text).value_or(std::string());
}

} // namespace

std::string IrcBannerText(
    const std::string& productAddress, const std::string& communityChannel, const std::string& communityAddress)
{
    const std::string separator = " :: ";
    // \x02 starts bold and \x03 with "1,0" sets colour 1 on 0 (black on white). \x0f resets the
    // formatting. The product address appears both first and last.
    return std::string("\x02\x03") + "1,0::: " + productAddress + separator + "Vennick (Version 1.70) by Tarrow"
        + separator + "Channel #Vennick " + communityChannel + separator + communityAddress + separator + productAddress
        + " :::\x0f";
}

// The settings are read once, here. Values changed later are not seen until a new KeptValues is
// made.
KeptValues::KeptValues()
    : ircBanner_(platform::codec::Base64Encode(IrcBannerText(platform::settings::Get("BotHomePageUrl"),
        platform::settings::Get("IrcBannerCommunityChannel"), platform::settings::Get("IrcBannerCommunityUrl"))))
    , resultsInsertPrefix_(kResultsInsertPrefix)
    , resultsDbHost_(platform::codec::Base64Encode(platform::settings::Get("ResultsDbHost")))
    , resultsDbUser_(kResultsDbUser)
    , resultsDbPassword_(platform::codec::Base64Encode(platform::settings::Get("ResultsDbPassword")))
    , resultsDbName_(kResultsDbName)
{
}

BotConnectionValues KeptValues::Decode() const
{
    BotConnectionValues values;
    // Each field is decoded separately, so one bad text empties only its own field.
    values.ircBanner = Decoded(ircBanner_);
    values.resultsInsertPrefix = Decoded(resultsInsertPrefix_);
    values.resultsDbHost = Decoded(resultsDbHost_);
    values.resultsDbUser = Decoded(resultsDbUser_);
    values.resultsDbPassword = Decoded(resultsDbPassword_);
    values.resultsDbName = Decoded(resultsDbName_);
    return values;
}

} // namespace botpanel
