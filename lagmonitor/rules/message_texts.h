#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The texts of the monitor's message boxes. Their lines are joined by the
// pair line feed, carriage return (in this order), as the monitor has always
// written them.
namespace lagmonitor {

inline constexpr std::string_view kLineBreak = "\n\r";

std::string JoinLines(std::initializer_list<std::string_view> lines);

// The same text with every line break as a single line feed, for display.
std::string DisplayLines(std::string_view text);

std::string StartHelpText(); // the "?" beside "(3) Start monitoring"
std::string RouterHelpText(); // the "?" beside "More Infos (Router etc.)"
std::string AboutText();
std::string UpdateCheckFailedText();

inline constexpr const char* kClocksOfflineText = "Atomic clock(s) offline! Pingrove doesn\u00B4t work without them";

} // namespace lagmonitor
