// A process that changes what it is when told, for the memory gate's check.
// Each argument is one step, taken in order:
//   wait        says "ready" and waits for a line on standard input
//   dumpable    makes itself dumpable again, as any program may
//   undumpable  makes itself not dumpable
//   exec:PATH   becomes the program PATH, which takes the steps left
// After the last step it waits until its standard input ends.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool WaitForLine()
{
    char byte = 0;
    ssize_t got = 0;
    while ((got = ::read(0, &byte, 1)) == 1 && byte != '\n') {
    }
    return got == 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        if (std::strcmp(step, "wait") == 0) {
            std::puts("ready");
            std::fflush(stdout);
            if (!WaitForLine())
                ::_exit(0);
        } else if (std::strcmp(step, "dumpable") == 0 || std::strcmp(step, "undumpable") == 0) {
            if (::prctl(PR_SET_DUMPABLE, step[0] == 'd' ? 1 : 0) != 0) {
                std::perror("prctl");
                ::_exit(1);
            }
        } else if (std::strncmp(step, "exec:", 5) == 0) {
            std::vector<char*> args { const_cast<char*>(step + 5) };
            args.insert(args.end(), argv + i + 1, argv + argc);
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            std::perror(args[0]);
            ::_exit(1);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step);
            ::_exit(2);
        }
    }
    while (WaitForLine()) {
    }
    // Not through the exit handlers: it ends as it was told, nothing more.
    ::_exit(0);
}
