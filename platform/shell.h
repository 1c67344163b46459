#pragma once

#include <functional>
#include <string>

namespace platform {

// Asks the desktop to open a web address (or any address the desktop knows)
// the way the user has set up: starts "xdg-open" with the address as its one
// argument, without a shell and without waiting. False when it cannot be
// started; callers may ignore the result.
bool ShellOpen(const std::string& address);

// Test seam: while set, ShellOpen hands the address to this function instead
// of starting anything and returns its result. An empty function restores
// the real start.
void SetShellOpenHandler(std::function<bool(const std::string&)> handler);

} // namespace platform
