// Runs a program in a new user namespace of root's, as the same process (the
// program keeps its id):
//   in_user_namespace INSIDE OUTSIDE PROGRAM [ARG...]
// Inside, its user and group id are INSIDE, which stand for OUTSIDE outside.
// The program holds no capability, not even as the namespace's root (INSIDE
// 0). Run it as root: only root may give a namespace ids it does not hold.
#include <fcntl.h>
#include <grp.h>
#include <linux/securebits.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteMap(pid_t pid, const char* file, const std::string& line)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

int Fail(const char* what)
{
    std::perror(what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: in_user_namespace INSIDE OUTSIDE PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    const std::string inside = argv[1];
    const std::string outside = argv[2];
    const auto id = static_cast<uid_t>(std::stoul(inside));
    if (::setgroups(0, nullptr) != 0)
        return Fail("setgroups");
    // The maps of a namespace are written from the one above it: by a child
    // that stays there, once this process has left.
    int left[2];
    if (::pipe2(left, O_CLOEXEC) != 0)
        return Fail("pipe");
    const pid_t self = ::getpid();
    const pid_t writer = ::fork();
    if (writer < 0)
        return Fail("fork");
    if (writer == 0) {
        ::close(left[1]);
        char byte = 0;
        const std::string line = inside + " " + outside + " 1\n";
        const bool mapped = ::read(left[0], &byte, 1) == 1 && WriteMap(self, "uid_map", line)
            && WriteMap(self, "gid_map", line);
        ::_exit(mapped ? 0 : 1);
    }
    ::close(left[0]);
    const bool unshared = ::unshare(CLONE_NEWUSER) == 0;
    if (unshared && ::write(left[1], "x", 1) != 1)
        return Fail("write");
    ::close(left[1]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    if (!unshared)
        return Fail("unshare");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fputs("in_user_namespace: the id maps could not be written\n", stderr);
        return 1;
    }
    // The namespace's root gains no capability from the program either.
    if (id == 0 && ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0)
        return Fail("securebits");
    if (::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0)
        return Fail("setresuid");
    ::execv(argv[3], argv + 3);
    return Fail(argv[3]);
}
