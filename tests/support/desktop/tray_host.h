#pragma once

#include "tests/support/process/child_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

// A tray host (trayer, with its options) on the test's X display, where
// programs put their tray icons; ended when the object goes.
class TrayHost {
public:
    explicit TrayHost(std::vector<std::string> options = {});

    bool started() const { return process_.started(); }
    int pid() const { return process_.pid(); }

    // True once a tray host holds the display's system tray selection, so
    // icons can be embedded; false on the time-out.
    bool WaitUntilReady(std::chrono::milliseconds timeout) const;

private:
    ChildProcess process_;
};

} // namespace testsupport
