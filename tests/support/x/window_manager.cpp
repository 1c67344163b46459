/*
 * Runs openbox as a tied child with a cache and config folder of its own and waits, over a
 * separate display connection, until it really manages windows. Readiness is judged in two steps:
 * first the WM_S selection of the default screen must have an owner, then a probe window mapped
 * afterwards must receive WM_STATE. The destructor stops it, waits until the selection is free and
 * removes the folder.
 */
#include "tests/support/x/window_manager.h"

#include "tests/support/x/tied_child.h"

#include <X11/Xlib.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

using namespace std::chrono_literals;

bool HasProperty(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for at most one 32-bit unit of the property; an absent property comes back with type
    // None, so only presence is tested.
    const bool has = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                         AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return has;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the deadline is checked, so a zero timeout still tests it
    // once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// True once the window manager takes on new windows: it manages (marks with
// WM_STATE) a window mapped now. Holding the display's selection is not
// enough: a window mapped while it is still starting may be left alone.
bool WaitUntilManaging(std::chrono::milliseconds timeout)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    // The selection is named after the screen number, e.g. WM_S0 on screen 0.
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool managing = false;
    // Both steps count against one deadline: time spent waiting for an owner is taken from the
    // probing.
    if (WaitFor([&] { return XGetSelectionOwner(display, selection) != None; }, timeout)) {
        while (!managing && std::chrono::steady_clock::now() < deadline) {
            const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display, probe);
            XSync(display, False);
            // Each probe gets 200 ms; one left unmanaged is destroyed and a fresh one mapped until
            // the deadline passes.
            managing = WaitFor([&] { return HasProperty(display, probe, "WM_STATE"); }, 200ms);
            XDestroyWindow(display, probe);
            XSync(display, False);
        }
    }
    XCloseDisplay(display);
    return managing;
}

// True once nobody holds the display's window manager selection.
bool WaitUntilGone(std::chrono::milliseconds timeout)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const bool gone = WaitFor([&] { return XGetSelectionOwner(display, selection) == None; }, timeout);
    XCloseDisplay(display);
    return gone;
}

} // namespace

WindowManager::WindowManager()
{
    // Its log and settings folders of its own, not the user's.
    std::string pattern = (std::filesystem::temp_directory_path() / "window-manager-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("WindowManager: no folder");
    }
    folder_ = pattern;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // Inherited XDG_CACHE_HOME and XDG_CONFIG_HOME are dropped so the entries pointing at
        // folder_ are the only ones.
        if (!text.starts_with("XDG_CACHE_HOME=") && !text.starts_with("XDG_CONFIG_HOME=")) {
            environment.emplace_back(text);
        }
    }
    environment.push_back("XDG_CACHE_HOME=" + folder_);
    environment.push_back("XDG_CONFIG_HOME=" + folder_);
    const int child = StartTiedChild({ "openbox", "--sm-disable" }, environment);
    pid_ = child;
    // On failure the child is stopped and the folder removed before throwing, since no destructor
    // runs for a half-built object.
    if (!WaitUntilManaging(20s)) {
        StopTiedChild(pid_, 5s);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error("WindowManager: openbox did not start");
    }
}

WindowManager::~WindowManager()
{
    StopTiedChild(pid_, 5s);
    // Gone only once it has let go of the display.
    WaitUntilGone(5s);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace testsupport
