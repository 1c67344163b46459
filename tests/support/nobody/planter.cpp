// Run as another account: makes one thing in a folder that account may
// write, says "planted" on standard output, and keeps it (a lock file stays
// locked) until its standard input ends.
//   planter lock PATH          a lock file, mode 0600, locked
//   planter folder PATH        a folder, mode 0700
//   planter link PATH TARGET   a symbolic link to TARGET
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string kind = argv[1];
    const char* path = argv[2];
    int fd = -1;
    bool made = false;
    if (kind == "lock") {
        fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        made = fd >= 0 && ::fchmod(fd, 0600) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    } else if (kind == "folder") {
        made = ::mkdir(path, 0700) == 0;
    } else if (kind == "link" && argc == 4) {
        made = ::symlink(argv[3], path) == 0;
    }
    if (!made) {
        std::fprintf(stderr, "planter: %s %s: %s\n", kind.c_str(), path, std::strerror(errno));
        return 1;
    }
    std::puts("planted");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
    return 0;
}
