#include "platform/x_display.h"

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace platform::x11 {
namespace {

std::atomic<int> g_lastError{0};

int IgnoreError(Display*, XErrorEvent* event)
{
    g_lastError = event->error_code;
    return 0;
}

// Owns the display connection for the life of the process.
class DisplayOwner {
public:
    Display* Get()
    {
        std::lock_guard lock(mutex_);
        if (display_ == nullptr) {
            XInitThreads();
            display_ = XOpenDisplay(nullptr);
            if (display_ != nullptr) {
                XSetErrorHandler(IgnoreError);
            }
        }
        return display_;
    }
    ~DisplayOwner()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

private:
    std::mutex mutex_;
    Display* display_ = nullptr;
};

}  // namespace

Display* Connection()
{
    static DisplayOwner owner;
    return owner.Get();
}

unsigned long InternedAtom(const char* name)
{
    Display* display = Connection();
    if (display == nullptr) {
        return 0;
    }
    static std::mutex mutex;
    static std::map<std::string, Atom, std::less<>> atoms;
    std::lock_guard lock(mutex);
    auto found = atoms.find(name);
    if (found == atoms.end()) {
        found = atoms.emplace(name, XInternAtom(display, name, False)).first;
    }
    return found->second;
}

int TakeLastError()
{
    return g_lastError.exchange(0);
}

}  // namespace platform::x11
