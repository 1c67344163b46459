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

std::optional<bool> StartAllowed(
    int chosenadapter, int selected_row, std::string_view opponent_ip, std::string_view match_id)
{
    if (chosenadapter < 1)
        return std::nullopt;
    return selected_row == chosenadapter && validip(opponent_ip) && !match_id.empty();
}

} // namespace lagmonitor
