#pragma once

#include <optional>
#include <string_view>

namespace platform {

// A top-level window of the X display: the X window id.
using WindowHandle = unsigned long;

// Finds a top-level window by class and title. The class is compared ignoring
// ASCII case (no class matches any class); the title (_NET_WM_NAME, else
// WM_NAME) must match exactly. Looks at the root's children, topmost first,
// and one level below each that has no class of its own (a window manager's
// frame, which holds the program's window). Without a display or without a
// match: none.
std::optional<WindowHandle> FindWindow(std::optional<std::string_view> windowClass, std::string_view title);

// The id of the process that owns the window (_NET_WM_PID); none when the
// window no longer exists or does not tell.
std::optional<int> WindowProcessId(WindowHandle window);

// True when the window is minimised: WM_STATE is IconicState or _NET_WM_STATE
// holds _NET_WM_STATE_HIDDEN.
bool IsIconic(WindowHandle window);

// True when the window is shown: mapped, or minimised by a window manager (a
// minimised window still counts as shown, as on Windows). A window its
// program has hidden (withdrawn) is not.
bool IsWindowVisible(WindowHandle window);

// Shows the window and makes it the foreground window: maps and raises it,
// gives it the input focus and asks a window manager to activate it.
void BringToFront(WindowHandle window);

} // namespace platform
