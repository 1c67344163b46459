#pragma once

#include "tests/support/process/child_process.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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

    // The screen position of the centre of an icon's X window once a tray
    // host holds it (taken in and shown, so a click there reaches the icon);
    // none before. A toolkit's own idea of where its icon is comes before
    // the host has taken it in, and goes on at the old place when the host
    // it knew is gone.
    static std::optional<std::pair<int, int>> EmbeddedCentre(unsigned long icon);

private:
    ChildProcess process_;
};

} // namespace testsupport
