/*
 * OwnWindows drives its own Xlib connection to build and inspect the window shapes a test needs.
 * It makes mapped windows with an optional class and WM_NAME, takes the WM_Sn selection and writes
 * _NET_CLIENT_LIST_STACKING on the root the way a window manager would, and sets WM_STATE. It also
 * reads back focus, map state and the root's topmost child. Each change ends with XSync, so other
 * clients see it at once. Callers check ok() first, since display_ may be null.
 */
#include "own_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

OwnWindows::OwnWindows()
    : display_(XOpenDisplay(nullptr))
{
}

OwnWindows::~OwnWindows()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

OwnWindows::Id OwnWindows::Root() const
{
    return DefaultRootWindow(display_);
}

OwnWindows::Id OwnWindows::Make(Id parent, const char* windowClass, const char* wmName)
{
    Window window = XCreateSimpleWindow(display_, parent, 0, 0, 100, 100, 0, 0, 0);
    if (windowClass != nullptr) {
        // XClassHint takes non-const char pointers, so both strings are copied into writable
        // buffers; the instance name is always "own".
        std::string instance = "own";
        std::string name = windowClass;
        XClassHint hint { instance.data(), name.data() };
        XSetClassHint(display_, window, &hint);
    }
    if (wmName != nullptr) {
        XStoreName(display_, window, wmName);
    }
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void OwnWindows::TakeWindowManagerSelection()
{
    // The selection is named after the default screen, for example "WM_S0" for screen 0.
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display_));
    // The owner is an unmapped 1x1 window.
    const Window owner = XCreateSimpleWindow(display_, Root(), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, name.c_str(), False), owner, CurrentTime);
    XSync(display_, False);
}

void OwnWindows::SetClientList(const std::vector<Id>& bottomFirst)
{
    const Atom list = XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False);
    // Xlib passes format-32 property data as an array of long, whatever the size of long.
    std::vector<long> items(bottomFirst.begin(), bottomFirst.end());
    // An empty list removes the property instead of leaving it empty.
    if (items.empty()) {
        XDeleteProperty(display_, Root(), list);
    } else {
        XChangeProperty(display_, Root(), list, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    }
    XSync(display_, False);
}

bool OwnWindows::Viewable(Id window) const
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void OwnWindows::Unmap(Id window)
{
    XUnmapWindow(display_, window);
    XSync(display_, False);
}

void OwnWindows::SetWmState(Id window, long state)
{
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    // WM_STATE holds two 32-bit items: the state, then an icon window of 0.
    const long data[2] = { state, 0 };
    XChangeProperty(
        display_, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    XSync(display_, False);
}

OwnWindows::Id OwnWindows::Focus() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

std::optional<OwnWindows::Id> OwnWindows::Topmost() const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, Root(), &root, &parent, &children, &count) == 0 || children == nullptr) {
        return std::nullopt;
    }
    // XQueryTree lists children from bottom to top, so the last one is topmost.
    const Id top = children[count - 1];
    XFree(children);
    return top;
}
