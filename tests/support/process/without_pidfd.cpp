// Runs a program with pidfd_open refused, as an older kernel (ENOSYS) or a
// container's system-call filter (EPERM) refuses it:
//
//     without_pidfd ENOSYS|EPERM program [argument...]
#include "tests/support/process/seccomp_refusals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string_view(argv[1]) != "ENOSYS" && std::string_view(argv[1]) != "EPERM")) {
        std::fprintf(stderr, "usage: without_pidfd ENOSYS|EPERM program [argument...]\n");
        return 2;
    }
    const int error = std::string_view(argv[1]) == "ENOSYS" ? ENOSYS : EPERM;
    if (!testsupport::InstallSeccompRefusals({ { SYS_pidfd_open, static_cast<unsigned>(error) } })) {
        std::fprintf(stderr, "without_pidfd: no seccomp filter: %s\n", std::strerror(errno));
        return 127;
    }
    // The filter must refuse as asked, or the program would run with pidfds
    // and prove nothing.
    errno = 0;
    if (::syscall(SYS_pidfd_open, ::getpid(), 0) != -1 || errno != error) {
        std::fprintf(stderr, "without_pidfd: pidfd_open is still allowed\n");
        return 127;
    }
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "without_pidfd: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
