// Copies, whole-file writes and INI files where a file of another kind (a
// FIFO, a device, a socket, a symbolic link) stands at a name: nothing waits,
// nothing is written through it, nothing takes its place.
#include "tests/platform/probe_call.h"
#include "tests/support/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ProbeLine;

// A socket file bound at the path, gone with the object.
class BoundSocket {
public:
    // Both socket and bind may fail; bound_ records whether both worked so the test can assert on
    // it. The zeroed address and the size-minus-one copy keep sun_path terminated.
    explicit BoundSocket(const fs::path& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

TEST(FileKind, FilesThatAreNotRegularAreRefusedAtOnceAndStayWhatTheyWere)
{
    testsupport::ScratchFolder scratch;
    const fs::path fifo = scratch.path() / "locale.ini";
    // Nothing ever writes to this FIFO, so any plain read of it would wait forever and hang the
    // test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path socketFile = scratch.path() / "devdata.dat";
    BoundSocket socket(socketFile);
    ASSERT_TRUE(socket.bound());
    const fs::path regular = scratch.Write("cfg_pc_m.07", "frame rate");

    struct Case {
        const char* name;
        std::vector<std::string> call;
        const char* answer;
    };
    // Each case is a probe command line and the first line it must print. Non-regular files are
    // refused as "Not a regular file". A keeping copy onto any existing name answers "File exists"
    // first. INI reads fall back to the default and say why. An INI write only reports "failed".
    const Case cases[] = {
        { "copy from a FIFO", { "copy", fifo, scratch.File("copy.ini"), "replace" }, "Not a regular file" },
        { "keeping copy from a FIFO", { "copy", fifo, scratch.File("copy.ini"), "keep" }, "Not a regular file" },
        { "copy from a socket", { "copy", socketFile, scratch.File("copy.dat"), "replace" }, "Not a regular file" },
        { "copy from a device", { "copy", "/dev/null", scratch.File("copy.dat"), "replace" }, "Not a regular file" },
        { "copy over a FIFO", { "copy", regular, fifo, "replace" }, "Not a regular file" },
        { "copy over a socket", { "copy", regular, socketFile, "replace" }, "Not a regular file" },
        { "keeping copy onto a FIFO", { "copy", regular, fifo, "keep" }, "File exists" },
        { "replace a FIFO", { "replace", fifo, "[x]" }, "Not a regular file" },
        { "INI key read from a FIFO", { "ini-read", fifo, "Language", "Text" }, "[default] Not a regular file" },
        { "INI key written into a FIFO", { "ini-write", fifo, "Language", "Text", "de" }, "failed" },
        { "INI key read from a folder", { "ini-read", scratch.path(), "Language", "Text" },
            "[default] Is a directory" },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(ProbeLine("", run.call), run.answer);
    }
    // After all cases, the special files keep their kind, no copy appeared under either name, and
    // the regular file is unchanged.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_socket(socketFile));
    EXPECT_FALSE(fs::exists(scratch.path() / "copy.ini"));
    EXPECT_FALSE(fs::exists(scratch.path() / "copy.dat"));
    EXPECT_EQ(scratch.Read("cfg_pc_m.07"), "frame rate");
}

// A keeping copy takes only a free name: a link there, dangling or not, is
// something that exists, and the copy never goes where it points.
TEST(FileKind, AKeepingCopyNeverFollowsALinkAtItsTarget)
{
    testsupport::ScratchFolder scratch;
    const fs::path source = scratch.Write("Vennick/vennick.dll", "library");
    const fs::path system32 = scratch.path() / "windows" / "system32";
    fs::create_directories(system32);
    const fs::path outside = scratch.path() / "outside" / "libmysql.dll";
    fs::create_directories(outside.parent_path());
    // This link dangles, since nothing exists at outside yet.
    fs::create_symlink(outside, system32 / "libmysql.dll");
    const fs::path other = scratch.Write("outside/other.dll", "another library");
    // This link points to a real file, which must keep its content.
    fs::create_symlink(other, system32 / "linked.dll");

    EXPECT_EQ(ProbeLine("", { "copy", source, system32 / "libmysql.dll", "keep" }), "File exists");
    EXPECT_EQ(ProbeLine("", { "copy", source, system32 / "linked.dll", "keep" }), "File exists");

    // symlink_status looks at the path itself, so even a dangling link or a file created there
    // would count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "nothing created where the dangling link points";
    EXPECT_EQ(fs::read_symlink(system32 / "libmysql.dll"), outside);
    EXPECT_EQ(scratch.Read("outside/other.dll"), "another library");
}

} // namespace
