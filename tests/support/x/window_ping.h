#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

namespace testsupport {

// Sends `window` a window manager's ping (_NET_WM_PING) and waits up to
// `within` for its program's answer: true when its event loop runs. The
// answer goes to the root window, so the caller has selected at least
// SubstructureNotifyMask on the root of `display` first; every other event
// that arrives meanwhile is handed to `other`.
bool PingAnswered(Display* display, Window window, std::chrono::milliseconds within,
    const std::function<void(const XEvent&)>& other = {});

} // namespace testsupport
