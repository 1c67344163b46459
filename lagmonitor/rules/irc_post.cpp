/*
 * Checks the own IP before it becomes part of an IRC command. Only the literal "n/a" or a strict
 * dotted address gets through.
 */
#include "lagmonitor/rules/irc_post.h"

namespace lagmonitor {
namespace {

bool IsDottedAddress(std::string_view text)
{
    int groups = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = at;
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        const std::size_t length = at - start;
        if (length == 0 || length > 3 || value > 255)
            return false;
        ++groups;
        if (at == text.size())
            return groups == 4;
        // A dot after the fourth group, or any other character, ends the check as a failure.
        if (text[at] != '.' || groups == 4)
            return false;
        ++at;
    }
}

} // namespace

std::optional<std::string> IrcCommand(std::string_view own_ip)
{
    if (own_ip != "n/a" && !IsDottedAddress(own_ip))
        return std::nullopt;
    return "//msg $active My IP: " + std::string(own_ip);
}

} // namespace lagmonitor
