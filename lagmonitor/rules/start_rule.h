#pragma once

#include <optional>
#include <string_view>

// When "Start monitoring" may be pressed.
namespace lagmonitor {

// The form's placeholder for the opponent's IP, which never passes.
inline constexpr std::string_view kPlaceholderIp = "192.168.0.1";
inline constexpr int kMatchIdMaxLength = 16;

// Exactly three dots, nothing but digits and dots, and not the placeholder.
// Nothing more: no ranges and no empty groups are tested ("..." passes).
bool validip(std::string_view text);

// A Match-ID that can name a run and its log file: one to sixteen digits.
bool ValidMatchId(std::string_view text);

// The button's new state, or none when no adapter is chosen (then the button
// keeps its state). selected_row is the list's selected row, 1-based, 0 for none.
std::optional<bool> StartAllowed(
    int chosenadapter, int selected_row, std::string_view opponent_ip, std::string_view match_id);

} // namespace lagmonitor
