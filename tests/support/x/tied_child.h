#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Starts a helper program of the test (an X server, a window manager) that
// never outlives the test process: it is killed when the process that
// started it dies, and its standard streams go to /dev/null. environment:
// its whole environment ("NAME=value"); none: the test's own. keepFd stays
// open in it (-1: none). Gives its pid; throws when it cannot be started.
int StartTiedChild(
    std::vector<std::string> argv, std::optional<std::vector<std::string>> environment = std::nullopt, int keepFd = -1);

// Ends it: SIGTERM, then SIGKILL when it has not ended within the grace time;
// always reaped.
void StopTiedChild(int pid, std::chrono::milliseconds grace);

} // namespace testsupport
