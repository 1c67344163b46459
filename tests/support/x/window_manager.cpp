#include "tests/support/x/window_manager.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

using namespace std::chrono_literals;

bool HasProperty(Display* display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                         AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return has;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// True once the window manager takes on new windows: it manages (marks with
// WM_STATE) a window mapped now. Holding the display's selection is not
// enough: a window mapped while it is still starting may be left alone.
bool WaitUntilManaging(std::chrono::milliseconds timeout)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool managing = false;
    if (WaitFor([&] { return XGetSelectionOwner(display, selection) != None; }, timeout)) {
        while (!managing && std::chrono::steady_clock::now() < deadline) {
            const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display, probe);
            XSync(display, False);
            managing = WaitFor([&] { return HasProperty(display, probe, "WM_STATE"); }, 200ms);
            XDestroyWindow(display, probe);
            XSync(display, False);
        }
    }
    XCloseDisplay(display);
    return managing;
}

// True once nobody holds the display's window manager selection.
bool WaitUntilGone(std::chrono::milliseconds timeout)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const bool gone = WaitFor([&] { return XGetSelectionOwner(display, selection) == None; }, timeout);
    XCloseDisplay(display);
    return gone;
}

void Stop(int pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace

WindowManager::WindowManager()
{
    // Its log and settings folders of its own, not the user's.
    std::string pattern = (std::filesystem::temp_directory_path() / "window-manager-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("WindowManager: no folder");
    }
    folder_ = pattern;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!text.starts_with("XDG_CACHE_HOME=") && !text.starts_with("XDG_CONFIG_HOME=")) {
            environment.emplace_back(text);
        }
    }
    environment.push_back("XDG_CACHE_HOME=" + folder_);
    environment.push_back("XDG_CONFIG_HOME=" + folder_);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("WindowManager: fork failed");
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        char program[] = "openbox";
        char noSession[] = "--sm-disable";
        char* argv[] = { program, noSession, nullptr };
        ::execvpe(program, argv, envp.data());
        ::_exit(127);
    }
    pid_ = child;
    if (!WaitUntilManaging(20s)) {
        Stop(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error("WindowManager: openbox did not start");
    }
}

WindowManager::~WindowManager()
{
    Stop(pid_);
    // Gone only once it has let go of the display.
    WaitUntilGone(5s);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace testsupport
