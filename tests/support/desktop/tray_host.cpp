#include "tray_host.h"

#include <X11/Xlib.h>

#include "tests/support/process/poll_until.h"

namespace testsupport {
namespace {

std::vector<std::string> TrayerArgv(std::vector<std::string> options)
{
    options.insert(options.begin(), "trayer");
    return options;
}

bool TraySelectionOwned()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace

TrayHost::TrayHost(std::vector<std::string> options)
    : process_(TrayerArgv(std::move(options)))
{
}

bool TrayHost::WaitUntilReady(std::chrono::milliseconds timeout) const
{
    return PollUntil(TraySelectionOwned, timeout);
}

} // namespace testsupport
