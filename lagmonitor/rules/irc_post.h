#pragma once

#include <optional>
#include <string>
#include <string_view>

// Posting the own IP to the IRC client's active window.
namespace lagmonitor {

inline constexpr const char* kIrcService = "mIRC";
inline constexpr const char* kIrcTopic = "COMMAND";
inline constexpr const char* kIrcItem = "COMMAND";

// The command poked into the IRC client, or none when the own IP is neither
// "n/a" nor a dotted address of four groups of digits. The IP comes from a
// web page, and the IRC client evaluates "$" identifiers and "|" separators
// in a "//" command, so nothing else may reach it.
std::optional<std::string> IrcCommand(std::string_view own_ip);

} // namespace lagmonitor
