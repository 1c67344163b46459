#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Virtual key codes of the keys that callers ask about.
enum VirtualKey : int {
    VkF1 = 0x70,
    VkF5 = 0x74,
    VkF6 = 0x75,
    VkF7 = 0x76,
    VkF8 = 0x77,
    VkF9 = 0x78,
    VkF10 = 0x79,
    VkF11 = 0x7A,
    VkF12 = 0x7B,
};

// The system-wide state of a key, whichever window has the focus: the top bit
// set while it is down, the lowest bit set when it was pressed since the last
// question about it (so a short tap between two questions is not lost). Read
// from the X display; without an X display, from SDL's key state, which
// follows SDL's own window and tells only whether a key is down. Keys other
// than F1 to F12 read as up.
std::int16_t GetAsyncKeyState(int virtualKey);

// Replaces where key states come from: `isDown` answers for every key until it
// is reset with an empty function. Lets tests press keys.
void SetKeyStateSource(std::function<bool(int virtualKey)> isDown);

} // namespace platform
