#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace standin {

// The stand-in's main window with the class and title the game's window has
// (or, to look like the game under Wine, instance and class "fifa07.exe").
class GameWindow {
public:
    // Throws std::runtime_error when there is no display.
    GameWindow(const std::string& instance, const std::string& windowClass, const std::string& title);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    unsigned long id() const { return window_; }
    int connectionFd() const;

    // Minimises the window. Without a window manager nobody else would record
    // the state, so the window does it itself.
    void Iconify();
    void Restore();
    // Handles what the X server sent; call when the connection is readable.
    void HandleEvents();
    // Destroys the window and waits until the server has done so.
    void Close();

private:
    bool WindowManagerRunning() const;
    bool Mapped() const;
    void SetWmState(long state);

    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace standin
