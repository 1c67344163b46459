// Stands in for every program the launcher starts. Started as a tool, it
// writes one record (its own file, its arguments, its current folder, its
// start time and the terminal it runs on) into the folder named by LAUNCHER_STANDIN_LOG and ends. Started
// by a test as "standin_tool --window TITLE", it keeps an X window of that
// title open until it is killed, as a tool that already runs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int KeepWindow(const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
    XStoreName(display, window, title);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(title),
        static_cast<int>(std::strlen(title)));
    const long pid = ::getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
        return KeepWindow(argv[2]);

    const char* logFolder = std::getenv("LAUNCHER_STANDIN_LOG");
    if (!logFolder)
        return 2;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::filesystem::path record
        = std::filesystem::path(logFolder) / ("start-" + std::to_string(::getpid()) + ".txt");
    const std::filesystem::path partial = record.string() + ".part";
    {
        std::ofstream out(partial);
        out << "program=" << std::filesystem::read_symlink("/proc/self/exe").string() << '\n';
        out << "cwd=" << std::filesystem::current_path().string() << '\n';
        out << "time=" << std::chrono::duration_cast<std::chrono::microseconds>(now).count() << '\n';
        out << "argc=" << argc << '\n';
        if (const char* terminal = ::isatty(STDIN_FILENO) ? ::ttyname(STDIN_FILENO) : nullptr)
            out << "tty=" << terminal << '\n';
        for (int i = 0; i < argc; ++i)
            out << "arg=" << argv[i] << '\n';
    }
    std::filesystem::rename(partial, record);
    return 0;
}
