#pragma once

namespace testsupport {

// Asks the window to close as a window manager does for the close button of
// its frame (WM_PROTOCOLS with WM_DELETE_WINDOW); a message box takes it as
// its OK. On the display in DISPLAY; nothing without one.
void AskToClose(unsigned long window);

} // namespace testsupport
