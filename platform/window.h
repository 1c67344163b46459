#pragma once

#include <optional>
#include <string_view>

namespace platform {

// A top-level window of the X display: the X window id.
using WindowHandle = unsigned long;

// Finds a top-level window by class and title, topmost first. The class is
// the class part of WM_CLASS, compared ignoring ASCII case (no class matches
// any class). Wine never shows a Windows class on X: a Windows program's
// windows carry its file name in lower case instead ("fifa07.exe"), so the
// caller that knows which program a class belongs to passes that program's
// file name as wineProgram, and either matches. The title (_NET_WM_NAME,
// else WM_NAME) must match exactly.
//
// The windows looked at are the programs' own windows, not a window
// manager's frames: the window manager's client list
// (_NET_CLIENT_LIST_STACKING) while one runs, or the windows it marked with
// WM_STATE at any depth when it keeps no list, then the root's other
// children (windows their programs have hidden); with no window manager,
// the root's children. Without a display or without a match: none.
std::optional<WindowHandle> FindWindow(std::optional<std::string_view> windowClass, std::string_view title,
    std::optional<std::string_view> wineProgram = std::nullopt);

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
