/*
 * Builds the bot's command line from the form's fields, plus the small texts that go into it or
 * beside it: switch flags, the warning value, the league template, the demo file name and the
 * nickname check. BotCommandLine is the hub: it wraps each field with Quoted, passes the two
 * server-given values through TimeForBot and IpForBot, and joins 36 texts with blanks. The other
 * functions are called by the panel on their own, and none of them keeps state.
 */
#include "botpanel/bot_command_line.h"

#include "botpanel/ini_text.h"
#include "common/external_ip.h"
#include "common/internet_time.h"

#include <algorithm>

namespace botpanel {
namespace {

// Wraps the text in double quotes with nothing escaped; an empty value still gives "" and so still
// takes up its field.
std::string Quoted(std::string_view value)
{
    std::string text;
    text.reserve(value.size() + 2);
    text += '"';
    text += value;
    text += '"';
    return text;
}

// The Internet time and the external IP come from servers outside the
// user's hands; put between quotes as they came, a quote inside them would
// add fields of their choosing. Each is taken only in its own form, and
// otherwise as when no server answered.
std::string TimeForBot(const std::string& internetTime)
{
    return common::IsDaytimeText(internetTime) ? internetTime : common::kNoInternetTime;
}

std::string IpForBot(const std::string& externalIp)
{
    return common::IsIpAddress(externalIp) ? externalIp : std::string();
}

} // namespace

std::string Flag(const BotStartFields& fields, int checkBox)
{
    // Goals and Cards always give "0", whatever their boxes hold; any other number from 1 to 12
    // indexes checked, so a checked box 3 gives "0".
    if (checkBox == 1 || checkBox == 8)
        return "0";
    return fields.checked[static_cast<std::size_t>(checkBox - 1)] ? "0" : "1";
}

std::string WarningsValue(const std::array<bool, 3>& warnings)
{
    // The first checked button wins, in the order visual, audible, off; with none checked the
    // field becomes the empty text, quoted as "".
    if (warnings[0])
        return "0";
    if (warnings[1])
        return "1";
    if (warnings[2])
        return "2";
    return "";
}

std::string BotCommandLine(const BotStartFields& f)
{
    // The binds side: the host when its button is checked, then the client
    // when its button is.
    std::string binds;
    if (f.bindsHost)
        binds = f.host;
    // With both set, the client wins because its assignment comes last; with neither set, binds
    // stays empty.
    if (f.bindsClient)
        binds = f.client;

    // The bot reads these by position, and the trailing numbers mark those positions; the blank
    // appended to fields 12 and 13 adds to the loop's own blank, giving two.
    const std::string fields[] = {
        Quoted(f.server), // 1
        Quoted("nick ^" + f.botnick),
        Quoted(f.host),
        Quoted(f.client),
        Quoted(f.channel), // 5
        Quoted(f.colorPairs[0]),
        Quoted(f.colorPairs[1]),
        Quoted(f.colorPairs[2]),
        Quoted(Flag(f, 1)), // Goals
        Quoted(Flag(f, 2)), // 10: Shots
        Quoted(Flag(f, 3)), // Corners
        Quoted(Flag(f, 4)) + " ", // Fouls
        Quoted(Flag(f, 6)) + " ", // Offsides
        Quoted(Flag(f, 8)), // Cards
        Quoted(f.spieltyp), // 15
        Quoted(f.templateName),
        "beta",
        "beta",
        "beta",
        "beta", // 20
        Quoted(binds),
        Quoted(f.demoFileName),
        Quoted(Flag(f, 5)), // Crosses
        Quoted(Flag(f, 7)), // Demo
        Quoted(Flag(f, 9)), // 25: IRC
        Quoted(Flag(f, 11)), // Screens
        Quoted(TimeForBot(f.internetTime)),
        Quoted(Flag(f, 12)), // Binds
        Quoted(IpForBot(f.externalIp)),
        Quoted(WarningsValue(f.warnings)), // 30
        Quoted(f.connection.ircBanner),
        Quoted(f.connection.resultsDbHost),
        Quoted(f.connection.resultsDbUser),
        Quoted(f.connection.resultsDbPassword),
        Quoted(f.connection.resultsDbName), // 35
        Quoted(f.connection.resultsInsertPrefix),
    };
    std::string line;
    for (const std::string& field : fields) {
        // No blank goes before the first field; every later field gets one.
        if (!line.empty())
            line += ' ';
        line += field;
    }
    return line;
}

std::optional<std::string> LeagueTemplateFor(std::string_view channel)
{
    // Plain substring tests: "#beasts" holds "eas" and so also gets the league template.
    if (channel.find("#vrel.live") != std::string_view::npos || channel.find("eas") != std::string_view::npos)
        return std::string(kLeagueTemplate);
    return std::nullopt;
}

std::string DemoFileName(std::string_view host, std::string_view client, std::string_view timePart)
{
    std::string name;
    // The replacement runs after assembly, so it cleans host and client too: host "A/B", client
    // "C" and time part "t" give "A_B_vs_C_t.f06d".
    name.append(host).append("_vs_").append(client).append("_").append(timePart).append(".f06d");
    for (const char forbidden : { '\\', '/', ':', '*', '"', '<', '>', '|' })
        std::replace(name.begin(), name.end(), forbidden, '_');
    return name;
}

std::string DemoTimePart(std::string_view localTime)
{
    std::string part(localTime);
    for (char& c : part) {
        if (c == ':' || c == '-')
            c = '.';
        else if (c == ' ')
            c = '_';
    }
    return part;
}

bool IsErroneousNickname(std::string_view nickname)
{
    const std::string text = AsUtf8(nickname);
    // Each refused text is searched for as a substring of the converted name, so a multi-byte
    // umlaut must match whole.
    for (const std::string_view refused : { " ", "$", "@", "!", "*", "\u00F6", "\u00E4", "\u00FC", "\u00DF" }) {
        if (text.find(refused) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace botpanel
