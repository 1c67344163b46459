/*
 * Builds the texts of the message boxes. JoinLines puts kLineBreak between the lines, not after
 * the last one, and DisplayLines folds each such pair back into one line feed. The help and about
 * texts read their contact lines from the settings at each call, so a changed setting shows the
 * next time a text is built.
 */
#include "lagmonitor/rules/message_texts.h"

#include "platform/settings.h"

namespace lagmonitor {

std::string JoinLines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    bool first = true;
    // An empty list gives an empty text. {"a", "", "b"} gives "a\n\r\n\rb": the empty line shows
    // as two pairs in a row.
    for (const std::string_view line : lines) {
        if (!first)
            text += kLineBreak;
        text += line;
        first = false;
    }
    return text;
}

std::string DisplayLines(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        shown += text[i];
        // Only a carriage return right after a line feed is dropped. A lone "\r", or "\r\n" in
        // that order, stays, so "a\n\r\n\rb" becomes "a\n\nb".
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r')
            ++i;
    }
    return shown;
}

std::string StartHelpText()
{
    return JoinLines({
        "If the \"Start monitoring\" button remains disabled",
        "it might be because you have not",
        "chosen your internet adapter or",
        "you have not entered a valid IP address.",
        "",
        "A valid IP address contains 3 dots (.) and",
        "ONLY numbers!",
        "",
        "Another reason might be that you entered the",
        "IP \"192.168.0.1\" because this IP is blocked for example!",
    });
}

std::string RouterHelpText()
{
    // Each setting becomes a line of its own, and an empty setting leaves an empty line in the
    // text.
    const std::string mail = platform::settings::Get("MonitorContactMail");
    const std::string messenger = platform::settings::Get("MonitorContactMessenger");
    const std::string channel = platform::settings::Get("MonitorContactIrc");
    return JoinLines({
        "If you have got a router",
        "or no direct connection to the internet",
        "choose the adapter / IP that connects you",
        "to the router or the internet host.",
        "",
        "Contact for more help:",
        mail,
        messenger,
        channel,
    });
}

std::string AboutText()
{
    const std::string mail = platform::settings::Get("MonitorContactMail");
    const std::string messenger = platform::settings::Get("MonitorContactMessenger");
    const std::string channel = platform::settings::Get("MonitorContactIrc");
    // Lists the same three settings as the router help, but with the channel before the messenger.
    return JoinLines({
        "At first you will only find some contact-information here ;)",
        "",
        mail,
        channel,
        messenger,
        "Varlo Forum",
        "",
        "Hopefully this tool can help to detect the bad guys who cheat around to win their games.",
        "Don`t forgett: We\u00B4ll get them all! ;)",
    });
}

std::string UpdateCheckFailedText()
{
    // Unlike the other texts, this one is in German.
    return JoinLines({
        "Es konnte nicht auf eine neue Version gepr\u00FCft werden!",
        "Bitte pr\u00FCfe dies sofort im Varlo PES4 Forum!",
        "",
        "Daf\u00FCr \u00F6ffnet sich, sobald du OK klickst, automatisch",
        "das Forum in deinem Standart-Browser!",
    });
}

} // namespace lagmonitor
