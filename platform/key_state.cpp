#include "platform/key_state.h"

#include "platform/x_display.h"

#include <SDL/SDL_keyboard.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <utility>

namespace platform {
namespace {

constexpr int kFunctionKeys = 12;

std::function<bool(int)>& Source() {
    static std::function<bool(int)> source;
    return source;
}

bool IsFunctionKey(int virtualKey) {
    return virtualKey >= VkF1 && virtualKey < VkF1 + kFunctionKeys;
}

bool DownOnDisplay(Display* display, int virtualKey) {
    const KeySym symbol = XK_F1 + static_cast<KeySym>(virtualKey - VkF1);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1;
}

bool DownInSdl(int virtualKey) {
    const Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys == nullptr) return false;
    return keys[SDLK_F1 + (virtualKey - VkF1)] != 0;
}

}  // namespace

std::int16_t GetAsyncKeyState(int virtualKey) {
    bool down = false;
    if (Source()) {
        down = Source()(virtualKey);
    } else if (IsFunctionKey(virtualKey)) {
        Display* display = x11::Connection();
        down = display != nullptr ? DownOnDisplay(display, virtualKey) : DownInSdl(virtualKey);
    }
    return down ? static_cast<std::int16_t>(0x8000) : std::int16_t{0};
}

void SetKeyStateSource(std::function<bool(int virtualKey)> isDown) {
    Source() = std::move(isDown);
}

}  // namespace platform
