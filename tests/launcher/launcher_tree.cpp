#include "tests/launcher/launcher_tree.h"

#include "tests/support/process/poll_until.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;

void CopyExecutable(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Adds owner read, write and execute to whatever mode the copy kept, so the copy can be run.
    fs::permissions(to, fs::perms::owner_all, fs::perm_options::add);
}

// Returns none only when the file cannot be opened. Lines without '=' and unknown keys are
// skipped, and each `arg` line is appended, so argv keeps the file's order. The split is at the
// first '=', so `arg=a=b` gives the argument `a=b`. A time value that is not a number makes
// std::stoll throw.
std::optional<StartRecord> ReadRecord(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    StartRecord record;
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "program")
            record.program = value;
        else if (key == "cwd")
            record.cwd = value;
        else if (key == "time")
            record.startMicros = std::stoll(value);
        else if (key == "tty")
            record.terminal = value;
        else if (key == "arg")
            record.argv.push_back(value);
    }
    return record;
}

} // namespace

LauncherTree::LauncherTree()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder for the owner only. The
    // blank in the name puts a space in every path of the tree.
    std::string pattern = (fs::temp_directory_path() / "launcher tree XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make the launcher tree's folder");
    root_ = pattern;
    appDir_ = root_ / "Fifa Tools" / "Harbinet 07";
    gameDir_ = root_ / "drive_c" / "Games" / "FIFA 07";
    toolsOnPath_ = root_ / "bin";
    records_ = root_ / "records";
    for (const fs::path& folder : { appDir_, gameDir_, toolsOnPath_, records_, root_ / "registry", root_ / "run" })
        fs::create_directories(folder);
    // replace sets the runtime folder to exactly owner read, write and execute, whatever mode
    // create_directories gave it.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);

    const std::string path
        = toolsOnPath_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    // Each pair becomes a ScopedEnv in environment_, setting the variable in this process so
    // launchers started later inherit it.
    const std::pair<const char*, std::string> variables[] = {
        { "LAUNCHER_STANDIN_LOG", records_.string() },
        { "HARBINET_REGISTRY_DIR", (root_ / "registry").string() },
        { "XDG_RUNTIME_DIR", (root_ / "run").string() },
        { "XDG_STATE_HOME", (root_ / "state").string() },
        { "WINEPREFIX", (root_ / "wine").string() },
        { "windir", (root_ / "windows").string() },
        { "PATH", path },
        { "QT_QPA_PLATFORM", "xcb" },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent" },
        // The recorder's terminal window, and what the launcher finds beside
        // itself once installed.
        { "TERMINAL", "xterm" },
        { "HARBINET_CONSOLE_START", CONSOLE_START_PATH },
        { "HARBINET_WINE_BRIDGE", WINE_BRIDGE_PATH },
    };
    for (const auto& [name, value] : variables)
        environment_.emplace_back(name, value);
}

LauncherTree::~LauncherTree()
{
    std::error_code ignored;
    // The error code keeps removal failures silent, so the destructor does not throw.
    fs::remove_all(root_, ignored);
}

void LauncherTree::InstallTool(const fs::path& relative) const
{
    CopyExecutable(STANDIN_TOOL_PATH, appDir_ / relative);
}

void LauncherTree::InstallAllTools() const
{
    for (const char* tool : { "Vennick/VennickGUI", "Quaylet/Quaylet1.11", "Quaylet/Quaylet1.52",
             "Reelwick/ReelwickRecorder", "Reelwick/ReelwickPlayer", "Pingrove/Pingrove", "Tamberlo/Tamberlo" })
        InstallTool(tool);
    CopyExecutable(STANDIN_TOOL_PATH, gameDir_ / "Fifa07");
    CopyExecutable(STANDIN_TOOL_PATH, toolsOnPath_ / "notepad");
}

fs::path LauncherTree::InstallLauncher() const
{
    const fs::path launcher = appDir_ / "Harbinet07";
    CopyExecutable(HARBINET07_PATH, launcher);
    return launcher;
}

std::vector<StartRecord> LauncherTree::Records() const
{
    std::vector<StartRecord> records;
    // Only `.txt` entries are read; other files are skipped, and a file that cannot be opened is
    // dropped.
    for (const auto& entry : fs::directory_iterator(records_)) {
        if (entry.path().extension() != ".txt")
            continue;
        if (std::optional<StartRecord> record = ReadRecord(entry.path()))
            records.push_back(std::move(*record));
    }
    // std::sort is not stable, so records with equal start times may come out in either order.
    std::sort(records.begin(), records.end(),
        [](const StartRecord& a, const StartRecord& b) { return a.startMicros < b.startMicros; });
    return records;
}

std::vector<StartRecord> LauncherTree::WaitForRecords(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::vector<StartRecord> records;
    // Polls every 10 ms and rereads the whole folder each time. On timeout the last read is
    // returned, which may hold fewer than count records, so callers check the size.
    testsupport::PollUntil(
        [&] {
            records = Records();
            return records.size() >= count;
        },
        timeout, std::chrono::milliseconds(10));
    return records;
}

void LauncherTree::ClearRecords() const
{
    // Removes every entry in the records folder, not only `.txt` files.
    for (const auto& entry : fs::directory_iterator(records_))
        fs::remove(entry.path());
}

unsigned long FocusedWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    Window focus = 0;
    int revert = 0;
    // The focus can also be None or PointerRoot rather than a real window, and it is returned as
    // reported.
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    return focus;
}

std::optional<std::pair<int, int>> WindowSize(platform::WindowHandle window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes {};
    // XGetWindowAttributes returns zero on failure, which is reported as none.
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    XCloseDisplay(display);
    if (!known)
        return std::nullopt;
    return std::pair(attributes.width, attributes.height);
}

void ClickInWindow(platform::WindowHandle window, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest moves the pointer in screen positions, so the point is first mapped to root-window
    // coordinates. The display is closed before the click because FakeClick opens its own.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XCloseDisplay(display);
    FakeClick(rootX, rootY, 1, 1);
}

void FakeClick(int x, int y, unsigned button, int clicks)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Screen -1 is the screen the pointer is on, and CurrentTime sends the events without delay.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    // XSync waits until the server has processed the fake events before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
}

namespace {

bool Shown(platform::WindowHandle window, std::optional<int> pid)
{
    // With no pid any owner is accepted; otherwise the window's reported process id must match. In
    // both cases the window must be viewable.
    return (!pid || platform::WindowProcessId(window) == *pid) && Viewable(window);
}

// The topmost shown child of the root with that title, of that process when
// given: the lookup of the window layer may keep to a hidden helper window
// of the same title that it found before.
std::optional<platform::WindowHandle> ShownTopLevel(const std::string& title, std::optional<int> pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<platform::WindowHandle> found;
    // XQueryTree lists children from bottom to top in stacking order, so walking from the end
    // finds the topmost match first, and the loop stops there.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = count; i > 0 && !found; --i) {
            char* name = nullptr;
            // The name is checked as well as the status before comparing, and it is freed whenever
            // it was set.
            if (XFetchName(display, children[i - 1], &name) && name && title == name && Shown(children[i - 1], pid))
                found = children[i - 1];
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace

std::optional<platform::WindowHandle> WaitForWindow(
    const std::string& title, std::optional<int> pid, std::chrono::milliseconds timeout)
{
    std::optional<platform::WindowHandle> window;
    const bool shown = testsupport::PollUntil(
        [&] {
            // The window layer's own lookup is tried first. If what it gives is not viewable or
            // belongs to another process, the scan of top-level windows is the fallback.
            window = platform::FindWindow(std::nullopt, title);
            if (window && Shown(*window, pid))
                return true;
            window = ShownTopLevel(title, pid);
            return window.has_value();
        },
        timeout);
    // On timeout, any window left from the last attempt is dropped.
    return shown ? window : std::nullopt;
}

} // namespace launcher::testing
