// Plays the game for the tests: holds the game's memory at the game's own
// addresses and shows a window with the game's class and title.
//   game_standin [--instance INSTANCE] [--class CLASS] [--title TITLE] [--undumpable]
// Prints "ready PID WINDOW" once the window is up, then runs the commands of
// standin_commands.h from standard input until "exit" or the input ends.
#include "standin_commands.h"
#include "standin_memory.h"
#include "standin_window.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    // First, before anything else can take these addresses.
    if (std::string failure = standin::MapGameMemory(); !failure.empty()) {
        std::fprintf(stderr, "game_standin: %s\n", failure.c_str());
        return 3;
    }

    std::string instance = "fifa07";
    std::string windowClass = "Fifa 07Class";
    std::string title = "FIFA 07";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--undumpable") == 0) {
            ::prctl(PR_SET_DUMPABLE, 0);
            continue;
        }
        if (i + 1 == argc) {
            break;
        }
        if (std::strcmp(argv[i], "--instance") == 0) {
            instance = argv[++i];
        } else if (std::strcmp(argv[i], "--class") == 0) {
            windowClass = argv[++i];
        } else if (std::strcmp(argv[i], "--title") == 0) {
            title = argv[++i];
        }
    }

    try {
        standin::GameWindow window(instance, windowClass, title);
        standin::CommandRunner runner(window);
        std::printf("ready %d %lu\n", static_cast<int>(::getpid()), window.id());
        std::fflush(stdout);

        std::string pending;
        while (!runner.exitRequested()) {
            pollfd waitFor[2] = { { 0, POLLIN, 0 }, { window.connectionFd(), POLLIN, 0 } };
            window.HandleEvents();
            if (::poll(waitFor, 2, -1) < 0) {
                continue;
            }
            if (waitFor[1].revents != 0) {
                window.HandleEvents();
            }
            if (waitFor[0].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(0, buffer, sizeof buffer);
            if (got <= 0) {
                break; // the driver has gone: the game closes
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            while (!runner.exitRequested() && (end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                std::string answer = runner.Run(line);
                if (runner.exitRequested()) {
                    window.Close(); // gone before the driver hears "bye"
                }
                std::printf("%s\n", answer.c_str());
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game_standin: %s\n", error.what());
        return 2;
    }
    return 0;
}
