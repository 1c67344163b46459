#include "platform/x_display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace platform::x11 {
namespace {

std::atomic<Display*> g_ownDisplay { nullptr };
XIOErrorHandler g_previousIoHandler = nullptr;

// Quiet for the suite's own connection (its exit handler keeps the program
// running); any other connection of the process is handled as before.
int QuietIoError(Display* display)
{
    if (display == g_ownDisplay.load()) {
        return 0;
    }
    return g_previousIoHandler != nullptr ? g_previousIoHandler(display) : 0;
}

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Owns the display connection for the life of the process. When the server
// goes away, the lookups give nothing instead of ending the program, and the
// next use connects again.
class DisplayOwner {
public:
    Display* Get()
    {
        std::lock_guard lock(mutex_);
        if (display_ != nullptr && !UsableLocked()) {
            Close();
        }
        if (display_ == nullptr) {
            XInitThreads();
            display_ = XOpenDisplay(nullptr);
            if (display_ != nullptr) {
                broken_ = false;
                XSetErrorHandler(IgnoreError);
                g_ownDisplay = display_;
                static const bool handlerSet = [] {
                    g_previousIoHandler = XSetIOErrorHandler(QuietIoError);
                    return true;
                }();
                (void)handlerSet;
                XSetIOErrorExitHandler(display_, MarkBroken, this);
            }
        }
        return display_;
    }

    bool Usable(Display* display)
    {
        std::lock_guard lock(mutex_);
        return display != nullptr && display == display_ && UsableLocked();
    }

    // On the connection as it is: never replaces it, so a caller's display
    // stays valid for the whole of its operation.
    unsigned long Atom(const char* name)
    {
        std::lock_guard lock(mutex_);
        if (display_ == nullptr || !UsableLocked()) {
            return 0;
        }
        auto found = atoms_.find(name);
        if (found == atoms_.end()) {
            found = atoms_.emplace(name, XInternAtom(display_, name, False)).first;
        }
        return found->second;
    }

    ~DisplayOwner() { Close(); }

private:
    bool UsableLocked() const { return !broken_ && xcb_connection_has_error(XGetXCBConnection(display_)) == 0; }

    static void MarkBroken(Display*, void* owner) { static_cast<DisplayOwner*>(owner)->broken_ = true; }

    void Close()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
            g_ownDisplay = nullptr;
            display_ = nullptr;
        }
        atoms_.clear();
    }

    std::mutex mutex_;
    Display* display_ = nullptr;
    std::atomic<bool> broken_ { false };
    std::map<std::string, ::Atom, std::less<>> atoms_;
};

DisplayOwner& Owner()
{
    static DisplayOwner owner;
    return owner;
}

} // namespace

Display* Connection()
{
    return Owner().Get();
}

bool Usable(Display* display)
{
    return Owner().Usable(display);
}

unsigned long InternedAtom(const char* name)
{
    return Owner().Atom(name);
}

} // namespace platform::x11
