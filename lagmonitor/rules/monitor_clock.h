#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The monitor's two hh:mm:ss texts: its own clock and the elapsed time of a
// run, both advanced one second per timer tick.
namespace lagmonitor {

// The text one second later: 23:59:59 is followed by 00:00:00. A text that
// is not of the form hh:mm:ss with two digits each comes back unchanged.
std::string AdvanceClock(std::string_view text);

// The time of day of a local time as hh:mm:ss, 24-hour, zero-padded.
std::string ClockText(const std::tm& local);

} // namespace lagmonitor
