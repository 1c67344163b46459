/*
 * Runs trayer as a child process and judges readiness by whether any client owns screen 0's system
 * tray selection, not necessarily this trayer. EmbeddedCentre checks that an icon window is
 * viewable and has been reparented away from the root, then translates its centre to root
 * coordinates. Every function opens and closes a display connection of its own, so none keeps X
 * state between calls.
 */
#include "tray_host.h"

#include <X11/Xlib.h>

#include "tests/support/process/poll_until.h"

namespace testsupport {
namespace {

std::vector<std::string> TrayerArgv(std::vector<std::string> options)
{
    // Puts the program name first, as argv[0], ahead of the caller's options.
    options.insert(options.begin(), "trayer");
    return options;
}

bool TraySelectionOwned()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    // None means no client holds the selection yet.
    const bool owned = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace

TrayHost::TrayHost(std::vector<std::string> options)
    : process_(TrayerArgv(std::move(options)))
{
}

std::optional<std::pair<int, int>> TrayHost::EmbeddedCentre(unsigned long icon)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<std::pair<int, int>> centre;
    XWindowAttributes attributes {};
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Taken in: the host has moved the window out from under the root into
    // its own, and shows it there.
    if (XGetWindowAttributes(display, icon, &attributes) && attributes.map_state == IsViewable
        && XQueryTree(display, icon, &root, &parent, &children, &count) && parent != root) {
        int x = 0;
        int y = 0;
        Window child = 0;
        // Translates the window's own centre, for example (8, 8) for a 16×16 icon, into root
        // coordinates. The child result is not used.
        if (XTranslateCoordinates(
                display, icon, root, attributes.width / 2, attributes.height / 2, &x, &y, &child))
            centre = std::make_pair(x, y);
    }
    // Freed whether or not the query succeeded, since children stays null when no list came back.
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return centre;
}

bool TrayHost::WaitUntilReady(std::chrono::milliseconds timeout) const
{
    return PollUntil(TraySelectionOwned, timeout);
}

} // namespace testsupport
