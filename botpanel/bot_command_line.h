#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace botpanel {

// The fixed values of the bot's banner and results database, decoded.
struct BotConnectionValues {
    std::string ircBanner;
    std::string resultsDbHost;
    std::string resultsDbUser;
    std::string resultsDbPassword;
    std::string resultsDbName;
    std::string resultsInsertPrefix;
};

// Everything "Start Bot" gathers for the bot. The user's own texts are
// taken as they stand; the Internet time and the external IP, which outside
// servers gave, only in their own forms (see BotCommandLine).
struct BotStartFields {
    std::string server;
    std::string botnick;
    std::string host;
    std::string client;
    std::string channel;
    std::string spieltyp;
    // General, Host and Client colour pairs ("00,03").
    std::array<std::string, 3> colorPairs;
    // checked[n - 1] for CheckBox n.
    std::array<bool, 12> checked {};
    bool bindsHost = true;
    bool bindsClient = false;
    // The warning radio buttons "visual", "audible", "off".
    std::array<bool, 3> warnings {};
    std::string templateName;
    std::string demoFileName;
    std::string internetTime;
    std::string externalIp;
    BotConnectionValues connection;
};

// A switch flag: "0" for a checked box, "1" for an unchecked one; Goals
// (1) and Cards (8) always give "0".
std::string Flag(const BotStartFields& fields, int checkBox);

// "0" for visual, else "1" for audible, else "2" for off, else empty.
std::string WarningsValue(const std::array<bool, 3>& warnings);

// The bot's whole command line: 36 fields, quoted but for the four bare
// "beta" words, one blank between fields and two after fields 12 and 13.
// An Internet time other than digits, "-", ":" and blanks goes as the failure
// text "could not detect time. server down?", an external IP that is no IP
// address as the empty text, so no outside answer can add or move a field.
std::string BotCommandLine(const BotStartFields& fields);

// The league template a channel asks for, or none: channels that contain
// "#vrel.live" or "eas" (case-sensitive) use the league's own template.
inline constexpr const char* kLeagueTemplate = "Vennick(VREL-german).tpl";
std::optional<std::string> LeagueTemplateFor(std::string_view channel);

// The demo file name: host, "_vs_", client, "_", the time part and
// ".f06d", with every character Windows forbids in file names but "?"
// replaced by "_".
std::string DemoFileName(std::string_view host, std::string_view client, std::string_view timePart);

// The time part of the demo name for a local time text "YYYY-MM-DD
// hh:mm:ss": ":" and "-" become ".", blanks "_" ("2007.03.14_18.22.05").
std::string DemoTimePart(std::string_view localTime);

// True when a nickname holds a character IRC refuses: a blank, "$", "@",
// "!", "*", or one of the letters o, a, u with umlaut and sharp s, whether
// the text is UTF-8 or in the Windows code page 1252.
bool IsErroneousNickname(std::string_view nickname);

} // namespace botpanel
