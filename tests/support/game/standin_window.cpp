/*
 * Creates an X window dressed like the game's, with its class hint, both title properties and the
 * owning pid, and keeps its normal or iconic state visible to observers. When no window manager
 * owns the screen's WM_Sn selection, the window writes WM_STATE itself on creation, in Iconify and
 * Restore, and on the MapNotify events that HandleEvents drains. Otherwise the window manager
 * keeps that state. Each change ends in an XSync so that the server has it before the caller goes
 * on.
 */
#include "standin_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <string>
#include <unistd.h>

namespace standin {
namespace {

// The ICCCM WM_STATE values for a normal and an iconified window.
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

} // namespace

GameWindow::GameWindow(const std::string& instance, const std::string& windowClass, const std::string& title)
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 640, 480, 0,
        BlackPixel(display_, screen), BlackPixel(display_, screen));

    // XClassHint takes non-const char pointers, so the names are copied into writable strings that
    // outlive the XSetClassHint call.
    std::string instanceName = instance;
    std::string className = windowClass;
    XClassHint hint { instanceName.data(), className.data() };
    XSetClassHint(display_, window_, &hint);
    XStoreName(display_, window_, title.c_str());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // Xlib reads format 32 property data from long values, so the pid goes through a long even
    // where long is 64 bits.
    long pid = ::getpid();
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&pid), 1);

    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    if (!WindowManagerRunning()) {
        SetWmState(kNormalState);
    }
    XSync(display_, False);
}

GameWindow::~GameWindow()
{
    Close();
}

int GameWindow::connectionFd() const
{
    return ConnectionNumber(display_);
}

bool GameWindow::WindowManagerRunning() const
{
    // A window manager announces itself by owning the selection WM_S followed by the screen
    // number, such as WM_S0 on screen 0.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display_));
    return XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False)) != None;
}

void GameWindow::SetWmState(long state)
{
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    // The second element is the icon window, None here.
    long data[2] = { state, None };
    XChangeProperty(
        display_, window_, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
}

bool GameWindow::Mapped() const
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display_, window_, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

void GameWindow::Iconify()
{
    // XIconifyWindow only asks a window manager to act; without one, the window is unmapped and
    // marked iconic by hand.
    XIconifyWindow(display_, window_, DefaultScreen(display_));
    if (!WindowManagerRunning()) {
        XUnmapWindow(display_, window_);
        SetWmState(kIconicState);
    }
    XSync(display_, False);
}

void GameWindow::Restore()
{
    XMapRaised(display_, window_);
    if (!WindowManagerRunning()) {
        SetWmState(kNormalState);
    }
    XSync(display_, False);
}

void GameWindow::HandleEvents()
{
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Mapped again by someone else (brought to the front): no longer
        // minimised. A late notice of a mapping that an iconify has since
        // undone changes nothing.
        if (event.type == MapNotify && event.xmap.window == window_ && !WindowManagerRunning() && Mapped()) {
            SetWmState(kNormalState);
            XFlush(display_);
        }
    }
}

void GameWindow::Close()
{
    // Makes repeat calls harmless, so the destructor does nothing after an explicit Close.
    if (display_ == nullptr) {
        return;
    }
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    XCloseDisplay(display_);
    display_ = nullptr;
}

} // namespace standin
