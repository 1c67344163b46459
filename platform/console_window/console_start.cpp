// ConsoleStart: what a terminal runs for a console program started in a
// window of its own (platform/console_window.h). Titles the window with the
// program, as a console window is titled, enters the folder and starts the
// file with the given argv, argv[0] included, unchanged:
//
//   ConsoleStart <title> <folder> <file> <argv[0]> [arguments...]
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: ConsoleStart <title> <folder> <file> <argv[0]> [arguments...]\n");
        return 2;
    }
    if (::isatty(STDOUT_FILENO)) {
        // The window title, in the control sequence terminals share.
        std::printf("\033]0;%s\007", argv[1]);
        std::fflush(stdout);
    }
    if (::chdir(argv[2]) != 0) {
        std::fprintf(stderr, "ConsoleStart: cannot enter %s: %s\n", argv[2], std::strerror(errno));
        return 127;
    }
    ::execve(argv[3], argv + 4, environ);
    std::fprintf(stderr, "ConsoleStart: cannot start %s: %s\n", argv[3], std::strerror(errno));
    return 127;
}
