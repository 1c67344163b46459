/*
 * Answers questions about X windows (which process owns one, whether it is minimised or shown) and
 * brings one to the front, all over the shared connection from x11::Connection. ReadProperty
 * fetches one property with XGetWindowProperty and copies format 8 items into bytes and format 32
 * items into numbers, while XFreeing releases the Xlib buffer when the read ends. Each public
 * function gives none or false for a missing display or window 0. IsWindowVisible relies on
 * IsIconic, and BringToFront checks x11::Usable again between its requests.
 */
#include "platform/window.h"

#include "platform/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Frees what Xlib hands out.
template <typename T> class XFreeing {
public:
    XFreeing() = default;
    XFreeing(const XFreeing&) = delete;
    XFreeing& operator=(const XFreeing&) = delete;
    // Frees only what XGetWindowProperty stored through Out(); copying is deleted so the buffer is
    // freed exactly once.
    ~XFreeing()
    {
        if (data_ != nullptr) {
            XFree(data_);
        }
    }
    T** Out() { return &data_; }
    T* Get() const { return data_; }

private:
    T* data_ = nullptr;
};

// One property of a window: its raw items, or none when the window or the
// property is not there.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::string bytes; // format 8
    std::vector<long> numbers; // format 32 (Xlib hands these out as long)
};

// maxLength counts 32-bit units and anything past it is not read, so WindowProcessId asks for 1,
// enough for one process id.
std::optional<Property> ReadProperty(Display* display, Window window, Atom name, long maxLength = 1024)
{
    if (!x11::Usable(display)) {
        return std::nullopt;
    }
    Property property;
    unsigned long after = 0;
    XFreeing<unsigned char> data;
    int status = XGetWindowProperty(display, window, name, 0, maxLength, False, AnyPropertyType, &property.type,
        &property.format, &property.count, &after, data.Out());
    // A type of None means the window lacks the property.
    if (status != Success || property.type == None || data.Get() == nullptr) {
        return std::nullopt;
    }
    // Other formats, such as 16, still return the type and count but leave both bytes and numbers
    // empty.
    if (property.format == 8) {
        property.bytes.assign(reinterpret_cast<const char*>(data.Get()), property.count);
    } else if (property.format == 32) {
        const long* items = reinterpret_cast<const long*>(data.Get());
        property.numbers.assign(items, items + property.count);
    }
    return property;
}

} // namespace

std::optional<int> WindowProcessId(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0) {
        return std::nullopt;
    }
    auto property = ReadProperty(display, window, x11::InternedAtom("_NET_WM_PID"), 1);
    // A process id of 0 or below is treated as no answer.
    if (!property || property->format != 32 || property->numbers.empty() || property->numbers[0] <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(property->numbers[0]);
}

bool IsIconic(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0) {
        return false;
    }
    constexpr long kIconicState = 3;
    // WM_STATE holds the state first, then an icon window, hence a length of 2.
    if (auto state = ReadProperty(display, window, x11::InternedAtom("WM_STATE"), 2);
        state && state->format == 32 && !state->numbers.empty() && state->numbers[0] == kIconicState) {
        return true;
    }
    // _NET_WM_STATE is a list of atoms, read up to the default 1024.
    if (auto net = ReadProperty(display, window, x11::InternedAtom("_NET_WM_STATE")); net && net->format == 32) {
        const Atom hidden = x11::InternedAtom("_NET_WM_STATE_HIDDEN");
        for (long atom : net->numbers) {
            if (static_cast<Atom>(atom) == hidden) {
                return true;
            }
        }
    }
    return false;
}

bool IsWindowVisible(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0 || !x11::Usable(display)) {
        return false;
    }
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    // A minimised window is unmapped yet counts as shown; a withdrawn one is unmapped and not
    // iconic, so it gives false.
    return attributes.map_state != IsUnmapped || IsIconic(window);
}

void BringToFront(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0) {
        return;
    }
    // Each request only while the server is still there.
    XMapRaised(display, window);
    if (!x11::Usable(display)) {
        return;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11::InternedAtom("_NET_ACTIVE_WINDOW");
    if (!x11::Usable(display)) {
        return;
    }
    event.xclient.format = 32;
    // Sent on the user's behalf (the launcher brings a tool to the front
    // when the user asks for it): a window manager's focus-stealing guard
    // refuses an application's request with no time of a user action.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks so that a window manager listening there receives it; with
    // none running, nothing acts on it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    if (x11::Usable(display)) {
        // Waits until the server has handled every request before returning.
        XSync(display, False);
    }
}

} // namespace platform
