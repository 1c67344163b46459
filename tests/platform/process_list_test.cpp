#include "child_program.h"
#include "platform/process_list.h"
#include "tests/support/nobody/as_nobody.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool Holds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A folder of the test's own, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "process-list-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        path_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A process running `sleep` from a copy of it under the given file name, with
// the given first argument: a stand-in for the Wine loader running a Windows
// program, whose executable is the loader and whose first argument names the
// program.
class SleepingAs {
public:
    SleepingAs(const fs::path& folder, const std::string& fileName, const std::string& argv0)
    {
        const fs::path copy = folder / fileName;
        fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
        std::vector<std::string> args = { argv0, "60" };
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, copy.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + copy.string());
        // The spawn returns while the kernel is still setting up the new
        // program's arguments; until then they read as empty.
        const std::string cmdline = "/proc/" + std::to_string(pid_) + "/cmdline";
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(cmdline);
            if (in.peek() != std::ifstream::traits_type::eof())
                return;
            ::usleep(1000);
        }
        throw std::runtime_error("no arguments for " + copy.string());
    }
    ~SleepingAs()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    int pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST(ProcessList, ListsThisProcessUnderItsExecutableName)
{
    const auto ids = platform::EnumProcessIds();
    ASSERT_TRUE(ids);
    EXPECT_NE(std::find(ids->begin(), ids->end(), ::getpid()), ids->end());
    EXPECT_EQ(platform::ProcessExecutableName(::getpid()), "platform_list_tests");
}

TEST(ProcessList, StopsAtTheRoomGiven)
{
    const auto ids = platform::EnumProcessIds(2);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2u);
}

TEST(ProcessList, ProcessThatCannotBeQueriedHasNoName)
{
    EXPECT_FALSE(platform::ProcessExecutableName(0));
    EXPECT_FALSE(platform::ProcessExecutableName(0x7FFFFFF0)) << "no such process";
    // Another user's process: this (root) process, seen by uid 65534.
    std::vector<std::string> command = testsupport::AsNobodyCommand(PLATFORM_PROBE_PATH);
    command.insert(command.end(), { "name", std::to_string(::getpid()) });
    const auto result = testsupport::RunChild(command);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "none\n");
}

struct LoaderCase {
    std::string executable; // the file name the process runs from
    std::string argv0;
    std::string name; // what both lists call it
};

void PrintTo(const LoaderCase& c, std::ostream* out)
{
    *out << c.executable << " with first argument '" << c.argv0 << "' is " << c.name;
}

class WineLoaderName : public ::testing::TestWithParam<LoaderCase> { };

// A Windows program under Wine is named after the program the loader runs,
// however Wine wrote its path; any other program after its executable.
TEST_P(WineLoaderName, NamesTheProgramTheLoaderRuns)
{
    const LoaderCase& c = GetParam();
    Scratch scratch;
    SleepingAs process(scratch.path(), c.executable, c.argv0);
    EXPECT_EQ(platform::ProcessExecutableName(process.pid()), c.name);
}

INSTANTIATE_TEST_SUITE_P(Loaders, WineLoaderName,
    ::testing::Values(LoaderCase { "wine64", "C:\\Program Files\\EA SPORTS\\FIFA 07\\Fifa07.exe", "Fifa07.exe" },
        LoaderCase { "wine64-preloader", "C:\\Games\\Fifa07.exe", "Fifa07.exe" },
        LoaderCase { "wine-preloader", "/home/player/.wine/drive_c/Games/mIRC.exe", "mIRC.exe" },
        LoaderCase { "wine", "Fifa07.exe", "Fifa07.exe" },
        LoaderCase { "wine64", "", "wine64" }, // no argument to name it by
        LoaderCase { "wine64", "C:\\Games\\", "wine64" },
        LoaderCase { "wine64-extra", "C:\\Games\\Fifa07.exe", "wine64-extra" },
        LoaderCase { "sleeper", "C:\\Games\\Fifa07.exe", "sleeper" }));

TEST(ProcessSnapshot, NamesEveryProcessByItsFirstArgument)
{
    Scratch scratch;
    SleepingAs windowsProgram(scratch.path(), "wine64-preloader", "C:\\Games\\FIFA 07\\Fifa07.exe");
    SleepingAs renamed(scratch.path(), "sleeper", "/opt/tools/Pingrove.exe");
    const auto names = platform::SnapshotProcessNames();
    ASSERT_TRUE(names);
    EXPECT_TRUE(Holds(*names, "Fifa07.exe"));
    EXPECT_TRUE(Holds(*names, "Pingrove.exe")) << "the first argument, not the executable";
    EXPECT_FALSE(Holds(*names, "sleeper"));
    EXPECT_TRUE(Holds(*names, "platform_list_tests"));
}

struct SnapshotCase {
    const char* form;
    std::string executable; // the file name it runs from, which the kernel keeps (15 bytes)
    std::string argv0;
    std::string name;
};

// A first argument that names no program file (it ends in a separator, or it
// is longer than any path) leaves the process to the kernel's name for it;
// any other gives its base name, cut to 259 bytes. The bytes stay as the
// process chose them. Each case's kernel name is its own, so no other
// process of the machine gives it.
TEST(ProcessSnapshot, NamesEachFormOfFirstArgument)
{
    // A path of `length` bytes: "/opt/", the filler, then the tail.
    const auto path = [](std::size_t length, char filler, std::string_view tail = {}) {
        std::string text(length, filler);
        text.replace(0, 5, "/opt/");
        text.replace(length - tail.size(), tail.size(), tail);
        return text;
    };
    const SnapshotCase cases[] = {
        { "ends in a separator", "snap-slash", "/opt/tools/", "snap-slash" },
        { "ends in a Windows separator, kernel name with a CR", "snap\rcr", "C:\\Games\\", "snap\rcr" },
        { "line ends and an escape", "snap-bytes", "a\r\nb.exe\x1b[8m", "a\r\nb.exe\x1b[8m" },
        { "a long base name", "snap-long", path(305, 'n'), std::string(259, 'n') },
        { "the longest path", "snap-path", path(4095, 'd', "/tool1.exe"), "tool1.exe" },
        { "one byte longer than any path", "snap-over", path(4096, 'o', "/tool2.exe"), "snap-over" },
        { "the longest argument the kernel takes", "snap-huge", path(32 * 4096 - 1, 'h', "/tool3.exe"), "snap-huge" },
    };
    Scratch scratch;
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.form);
        SleepingAs process(scratch.path(), c.executable, c.argv0);
        const auto names = platform::SnapshotProcessNames();
        ASSERT_TRUE(names);
        EXPECT_TRUE(Holds(*names, c.name));
    }
}

TEST(ProcessSnapshot, NamesAKernelThreadByItsKernelName)
{
    std::ifstream status("/proc/2/status");
    std::string first;
    std::getline(status, first);
    if (first != "Name:\tkthreadd")
        GTEST_SKIP() << "no kernel thread daemon visible here";
    const auto names = platform::SnapshotProcessNames();
    ASSERT_TRUE(names);
    EXPECT_TRUE(Holds(*names, "kthreadd"));
}

// Unlike the executable's name, the arguments are open to every user.
TEST(ProcessSnapshot, SeesOtherUsersProcesses)
{
    std::vector<std::string> command = testsupport::AsNobodyCommand(PLATFORM_PROBE_PATH);
    command.push_back("snapshot");
    const auto result = testsupport::RunChild(command);
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    EXPECT_TRUE(Holds(names, "platform_list_tests")) << result.output;
    EXPECT_FALSE(Holds(names, "none"));
}

} // namespace
