/*
 * Answers whether F1 to F12 are down as a 16-bit state that does not depend on the focused window.
 * A function set through SetKeyStateSource answers first, for every key. Otherwise function keys
 * are read from a shared X display connection, which also collects raw key presses between
 * questions. When no display opens, they are read from SDL's key array, which reports only whether
 * a key is down. Opening the display is retried on each question until it succeeds.
 */
#include "platform/key_state.h"

#include <SDL/SDL_keyboard.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <bitset>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// F1 through F12, so VkF1 + 12 is the first code outside the range.
constexpr int kFunctionKeys = 12;
// X keycodes fit in a byte, so 256 bits cover every code a raw event can carry.
constexpr std::size_t kKeyCodes = 256;

std::function<bool(int)>& Source()
{
    // Empty until SetKeyStateSource installs a function; while it is empty, the real keyboard
    // answers.
    static std::function<bool(int)> source;
    return source;
}

bool IsFunctionKey(int virtualKey)
{
    // Half-open range: 0x70 to 0x7B pass, and 0x7C fails.
    return virtualKey >= VkF1 && virtualKey < VkF1 + kFunctionKeys;
}

// The keyboard of the whole X display: which keys are down now, and which
// were pressed since they were last asked about, whichever window had the
// focus. Presses come as raw key events of the input extension on a
// connection of its own, so a key tapped between two questions still counts
// once.
class DisplayKeyboard {
public:
    DisplayKeyboard()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            return;
        int event = 0;
        int error = 0;
        // These name the version this code speaks (2.2); XIQueryVersion writes back the server's
        // version.
        int major = 2;
        int minor = 2;
        // Without the extension the display stays open, but watching_ stays false, so State
        // reports only the down bit.
        if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error)
            || XIQueryVersion(display_, &major, &minor) != Success)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        // Makes the server apply the selection before the first question is asked.
        XSync(display_, False);
        watching_ = true;
    }
    ~DisplayKeyboard()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    DisplayKeyboard(const DisplayKeyboard&) = delete;
    DisplayKeyboard& operator=(const DisplayKeyboard&) = delete;

    bool available() const { return display_ != nullptr; }

    // Down now (bit 15) and pressed since the last question (bit 0).
    std::int16_t State(int virtualKey)
    {
        std::lock_guard lock(mutex_);
        // F keysyms are consecutive, so VkF5 (0x74) becomes XK_F1 + 4.
        const KeySym symbol = XK_F1 + static_cast<KeySym>(virtualKey - VkF1);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (code == 0)
            return 0;
        // Drained first, so a tap that arrived before this call counts in this answer.
        TakePresses();
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        // One bit per keycode in 32 bytes; for example, code 74 is byte 9, bit 2.
        const bool down = (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1;
        const bool pressedSince = pressed_.test(code);
        // Cleared so that one press is reported once.
        pressed_.reset(code);
        return static_cast<std::int16_t>((down ? 0x8000 : 0) | (pressedSince ? 0x0001 : 0));
    }

private:
    void TakePresses()
    {
        if (!watching_)
            return;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            // Events of other kinds are dropped without fetching their data.
            if (cookie->type != GenericEvent || cookie->extension != inputOpcode_)
                continue;
            if (!XGetEventData(display_, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                if (raw->detail >= 0 && static_cast<std::size_t>(raw->detail) < kKeyCodes)
                    pressed_.set(raw->detail);
            }
            // Reached only when XGetEventData succeeded, which the matching free requires.
            XFreeEventData(display_, cookie);
        }
    }

    Display* display_ = nullptr;
    int inputOpcode_ = 0;
    bool watching_ = false;
    std::bitset<kKeyCodes> pressed_;
    std::mutex mutex_;
};

// Opened on first use; without a display the next question tries again.
DisplayKeyboard* Keyboard()
{
    static std::mutex mutex;
    static std::unique_ptr<DisplayKeyboard> keyboard;
    std::lock_guard lock(mutex);
    // A connection that failed is replaced, so the display is opened again on each question.
    if (!keyboard || !keyboard->available())
        keyboard = std::make_unique<DisplayKeyboard>();
    return keyboard->available() ? keyboard.get() : nullptr;
}

std::int16_t SdlState(int virtualKey)
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys == nullptr)
        return 0;
    // SDLK_F1 onward are consecutive too, and the pressed bit is never set here.
    return keys[SDLK_F1 + (virtualKey - VkF1)] != 0 ? static_cast<std::int16_t>(0x8000) : std::int16_t { 0 };
}

} // namespace

std::int16_t GetAsyncKeyState(int virtualKey)
{
    if (Source())
        return Source()(virtualKey) ? static_cast<std::int16_t>(0x8000) : std::int16_t { 0 };
    if (!IsFunctionKey(virtualKey))
        return 0;
    if (DisplayKeyboard* keyboard = Keyboard())
        return keyboard->State(virtualKey);
    return SdlState(virtualKey);
}

void SetKeyStateSource(std::function<bool(int virtualKey)> isDown)
{
    Source() = std::move(isDown);
}

} // namespace platform
