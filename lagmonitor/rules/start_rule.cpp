/*
 * Decides the state of the start button from the chosen adapter, the list's selected row, the
 * opponent's IP and the Match-ID.
 */
#include "lagmonitor/rules/start_rule.h"

#include <algorithm>

namespace lagmonitor {

bool validip(std::string_view text)
{
    const auto dots = std::count(text.begin(), text.end(), '.');
    const bool digits_and_dots
        = std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    return dots == 3 && digits_and_dots && text != kPlaceholderIp;
}

bool ValidMatchId(std::string_view text)
{
    // Only digits, from one to kMatchIdMaxLength of them: "007" passes, while "" and 17 digits
    // fail.
    return !text.empty() && text.size() <= static_cast<std::size_t>(kMatchIdMaxLength)
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<bool> StartAllowed(
    int chosenadapter, int selected_row, std::string_view opponent_ip, std::string_view match_id)
{
    // Below 1 means no adapter is chosen, and none leaves the button as it is. When an adapter is
    // chosen but a different row is selected, the button is disabled.
    if (chosenadapter < 1)
        return std::nullopt;
    return selected_row == chosenadapter && validip(opponent_ip) && ValidMatchId(match_id);
}

} // namespace lagmonitor
