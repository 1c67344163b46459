#pragma once

#include <optional>
#include <string>
#include <vector>

// The monitor's process line.
namespace lagmonitor {

// The names in their visible form (the log's, see VisibleText), sorted
// without regard to case (duplicates stay), each followed by " - ".
std::string ProcessLine(std::vector<std::string> names);

// The process line of the running processes (empty when the system gives no list).
std::string TakeProcessLine();

} // namespace lagmonitor
