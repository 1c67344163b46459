// Runs a program on what looks like a file system without some of the calls
// that local Linux file systems offer, as NFS, 9p, FUSE or a virtual
// machine's shared folder may be:
//
//     refuse_file_calls CALL[,CALL...] program [argument...]
//
// where each CALL is
//     rename-flags  a rename with a flag (renameat2) fails with EINVAL
//     tmpfile       an open of an unnamed file (O_TMPFILE) fails with EOPNOTSUPP
//     link          a hard link (link, linkat) fails with EPERM
#include "tests/support/process/seccomp_refusals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The kernel's own unnamed-file bit; the C library's O_TMPFILE adds
// O_DIRECTORY, which ordinary opens of folders carry too.
constexpr unsigned kUnnamedFileBit = 020000000;

struct Call {
    const char* name;
    std::vector<testsupport::SeccompRefusal> refusals;
    int error;
    // Makes the call where it would otherwise fail with another error.
    std::function<int()> attempt;
};

const std::vector<Call>& Calls()
{
    static const std::vector<Call> calls = {
        { "rename-flags", { { SYS_renameat2, EINVAL, 4, ~0u } }, EINVAL,
            [] {
                return static_cast<int>(
                    ::syscall(SYS_renameat2, AT_FDCWD, "/nonexistent/a", AT_FDCWD, "/nonexistent/b", RENAME_NOREPLACE));
            } },
        { "tmpfile", { { SYS_open, EOPNOTSUPP, 1, kUnnamedFileBit }, { SYS_openat, EOPNOTSUPP, 2, kUnnamedFileBit } },
            EOPNOTSUPP, [] { return ::open("/nonexistent", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); } },
        { "link", { { SYS_link, EPERM }, { SYS_linkat, EPERM } }, EPERM,
            [] { return ::link("/nonexistent/a", "/nonexistent/b"); } },
    };
    return calls;
}

const Call* Find(const std::string& name)
{
    for (const Call& call : Calls())
        if (name == call.name)
            return &call;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const Call*> chosen;
    std::vector<testsupport::SeccompRefusal> refusals;
    if (argc >= 3) {
        std::istringstream names(argv[1]);
        for (std::string name; std::getline(names, name, ',');) {
            const Call* call = Find(name);
            if (call == nullptr) {
                chosen.clear();
                break;
            }
            chosen.push_back(call);
            refusals.insert(refusals.end(), call->refusals.begin(), call->refusals.end());
        }
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "usage: refuse_file_calls rename-flags|tmpfile|link[,...] program [argument...]\n");
        return 2;
    }
    if (!testsupport::InstallSeccompRefusals(refusals)) {
        std::fprintf(stderr, "refuse_file_calls: no seccomp filter: %s\n", std::strerror(errno));
        return 127;
    }
    // Each call must be refused as asked, or the program would run with it
    // and prove nothing.
    for (const Call* call : chosen) {
        errno = 0;
        if (call->attempt() != -1 || errno != call->error) {
            std::fprintf(stderr, "refuse_file_calls: %s is still allowed\n", call->name);
            return 127;
        }
    }
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "refuse_file_calls: %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
