#pragma once

// Seccomp filters that refuse chosen system calls, as an older kernel, a
// file system or a container's filter refuses them. A filter is kept across
// exec, so it holds for the program started after it and for everything that
// program starts.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

namespace testsupport {

#if defined(__x86_64__)
inline constexpr unsigned kSeccompArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned kSeccompArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the architecture's seccomp name is not known here"
#endif

// System call `number` fails with `error`; with a flag mask, only when its
// argument `argument` holds one of those bits (the argument's low 32 bits).
struct SeccompRefusal {
    unsigned number;
    unsigned error;
    unsigned argument = 0;
    unsigned flagMask = 0;
};

// Installs a filter that refuses the calls as given and allows every other;
// false when the kernel would not install it.
inline bool InstallSeccompRefusals(const std::vector<SeccompRefusal>& refusals)
{
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const SeccompRefusal& refusal : refusals) {
        const sock_filter refuse = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (refusal.error & SECCOMP_RET_DATA));
        if (refusal.flagMask == 0) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.number, 0, 1));
            program.push_back(refuse);
            continue;
        }
        // The call's number is loaded again after its argument was looked at,
        // for the refusals that follow.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.number, 0, 4));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
            static_cast<unsigned>(offsetof(seccomp_data, args) + refusal.argument * sizeof(__u64))));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, refusal.flagMask, 0, 1));
        program.push_back(refuse);
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter { static_cast<unsigned short>(program.size()), program.data() };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace testsupport
