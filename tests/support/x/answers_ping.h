#pragma once

#include <chrono>

namespace testsupport {

// Whether the toolkit window answers a window manager's ping (_NET_WM_PING)
// within the time: its event loop runs. Only on a display without a window
// manager: the answer goes to the root window with the redirect mask, so
// the test stands in for one while it waits (mapping and placing what asks
// meanwhile). False also when another client manages the display. Without
// Xlib's names, for tests that include the toolkit's headers.
bool AnswersPing(unsigned long window, std::chrono::milliseconds within);

} // namespace testsupport
