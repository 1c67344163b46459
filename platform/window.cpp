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
template <typename T>
class XFreeing {
public:
    XFreeing() = default;
    XFreeing(const XFreeing&) = delete;
    XFreeing& operator=(const XFreeing&) = delete;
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

struct Atoms {
    Atom netWmName, utf8String, netWmPid, wmState, netWmState, netWmStateHidden, netActiveWindow;
};

const Atoms& GetAtoms(Display* display)
{
    static const Atoms atoms = [display] {
        const char* names[] = {"_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "WM_STATE",
                               "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_ACTIVE_WINDOW"};
        Atom values[7]{};
        XInternAtoms(display, const_cast<char**>(names), 7, False, values);
        return Atoms{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    }();
    return atoms;
}

// One property of a window: its raw items, or none when the window or the
// property is not there.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::string bytes;          // format 8
    std::vector<long> numbers;  // format 32 (Xlib hands these out as long)
};

std::optional<Property> ReadProperty(Display* display, Window window, Atom name, long maxLength = 1024)
{
    Property property;
    unsigned long after = 0;
    XFreeing<unsigned char> data;
    int status = XGetWindowProperty(display, window, name, 0, maxLength, False, AnyPropertyType, &property.type,
                                    &property.format, &property.count, &after, data.Out());
    if (status != Success || property.type == None || data.Get() == nullptr) {
        return std::nullopt;
    }
    if (property.format == 8) {
        property.bytes.assign(reinterpret_cast<const char*>(data.Get()), property.count);
    } else if (property.format == 32) {
        const long* items = reinterpret_cast<const long*>(data.Get());
        property.numbers.assign(items, items + property.count);
    }
    return property;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The class part of WM_CLASS: the second of its two zero-terminated strings.
std::optional<std::string> ClassName(Display* display, Window window)
{
    auto property = ReadProperty(display, window, XA_WM_CLASS);
    if (!property || property->format != 8) {
        return std::nullopt;
    }
    const std::string& text = property->bytes;
    std::size_t end = text.find('\0');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::string name = text.substr(end + 1);
    if (std::size_t zero = name.find('\0'); zero != std::string::npos) {
        name.resize(zero);
    }
    return name;
}

std::optional<std::string> Title(Display* display, Window window)
{
    const Atoms& atoms = GetAtoms(display);
    if (auto net = ReadProperty(display, window, atoms.netWmName); net && net->format == 8) {
        return net->bytes;
    }
    if (auto plain = ReadProperty(display, window, XA_WM_NAME); plain && plain->format == 8) {
        return plain->bytes;
    }
    return std::nullopt;
}

bool Matches(Display* display, Window window, std::optional<std::string_view> windowClass, std::string_view title)
{
    if (windowClass) {
        auto name = ClassName(display, window);
        if (!name || !EqualsIgnoringAsciiCase(*name, *windowClass)) {
            return false;
        }
    }
    auto text = Title(display, window);
    return text && *text == title;
}

// The children of a window, bottom-most first; empty when it is gone.
std::vector<Window> Children(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    XFreeing<Window> children;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, children.Out(), &count) == 0 || children.Get() == nullptr) {
        return {};
    }
    return std::vector<Window>(children.Get(), children.Get() + count);
}

}  // namespace

std::optional<WindowHandle> FindWindow(std::optional<std::string_view> windowClass, std::string_view title)
{
    Display* display = x11::Connection();
    if (display == nullptr) {
        return std::nullopt;
    }
    std::vector<Window> topLevel = Children(display, DefaultRootWindow(display));
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        if (Matches(display, *it, windowClass, title)) {
            return *it;
        }
        std::vector<Window> inner = Children(display, *it);
        for (auto child = inner.rbegin(); child != inner.rend(); ++child) {
            if (Matches(display, *child, windowClass, title)) {
                return *child;
            }
        }
    }
    return std::nullopt;
}

std::optional<int> WindowProcessId(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0) {
        return std::nullopt;
    }
    auto property = ReadProperty(display, window, GetAtoms(display).netWmPid, 1);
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
    const Atoms& atoms = GetAtoms(display);
    constexpr long kIconicState = 3;
    if (auto state = ReadProperty(display, window, atoms.wmState, 2);
        state && state->format == 32 && !state->numbers.empty() && state->numbers[0] == kIconicState) {
        return true;
    }
    if (auto net = ReadProperty(display, window, atoms.netWmState); net && net->format == 32) {
        for (long atom : net->numbers) {
            if (static_cast<Atom>(atom) == atoms.netWmStateHidden) {
                return true;
            }
        }
    }
    return false;
}

void BringToFront(WindowHandle window)
{
    Display* display = x11::Connection();
    if (display == nullptr || window == 0) {
        return;
    }
    XMapRaised(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = GetAtoms(display).netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a request from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

}  // namespace platform
