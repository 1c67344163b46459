// Runs a program with pidfd_open refused, as an older kernel (ENOSYS) or a
// container's system-call filter (EPERM) refuses it:
//
//     without_pidfd ENOSYS|EPERM program [argument...]
//
// The refusal is a seccomp filter installed here and kept across exec, so
// it holds for the program and everything it starts.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the architecture's seccomp name is not known here"
#endif

bool RefusePidfdOpen(unsigned error)
{
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter { static_cast<unsigned short>(sizeof program / sizeof program[0]), program };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string_view(argv[1]) != "ENOSYS" && std::string_view(argv[1]) != "EPERM")) {
        std::fprintf(stderr, "usage: without_pidfd ENOSYS|EPERM program [argument...]\n");
        return 2;
    }
    const int error = std::string_view(argv[1]) == "ENOSYS" ? ENOSYS : EPERM;
    if (!RefusePidfdOpen(static_cast<unsigned>(error))) {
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
