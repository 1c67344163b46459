#pragma once

#include <optional>
#include <vector>

typedef struct _XDisplay Display;

// Windows a test makes and inspects on a connection of its own, for shapes
// the game stand-in does not have (a window manager's frame, a title only in
// WM_NAME, windows without a process id).
class OwnWindows {
public:
    using Id = unsigned long;

    OwnWindows();
    ~OwnWindows();
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;
    bool ok() const { return display_ != nullptr; }

    Id Root() const;
    // A mapped window with the class (when given) and the title in WM_NAME
    // only (when given).
    Id Make(Id parent, const char* windowClass, const char* wmName);

    // What a window manager holds and leaves on the root: the display's
    // window manager selection, and the list of managed windows, bottom-most
    // first (none when empty).
    void TakeWindowManagerSelection();
    void SetClientList(const std::vector<Id>& bottomFirst);

    bool Viewable(Id window) const;
    void Unmap(Id window);
    // Sets WM_STATE as a window manager does (1 normal, 3 iconic).
    void SetWmState(Id window, long state);
    Id Focus() const;
    // The topmost child of the root.
    std::optional<Id> Topmost() const;

private:
    Display* display_;
};
