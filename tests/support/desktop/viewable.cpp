/*
 * Opens a connection for each call and returns true only when the attribute query succeeds and
 * reports IsViewable.
 */
#include "tests/support/desktop/viewable.h"

#include <X11/Xlib.h>

namespace testsupport {

bool Viewable(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes {};
    const bool viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    XCloseDisplay(display);
    return viewable;
}

} // namespace testsupport
