#pragma once

#include <string>

namespace testsupport {

// A window manager (openbox) on the display in DISPLAY: real frames around
// the programs' windows, a client list, minimise and restore. Running once
// the constructor returns (it holds the display's window manager selection);
// stopped, and its windows with it, when the object goes.
class WindowManager {
public:
    WindowManager(); // throws std::runtime_error when it does not start
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    int pid_ = -1;
    std::string folder_;
};

} // namespace testsupport
