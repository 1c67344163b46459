/*
 * Tests StartProcess, which starts a program with a chosen argv[0] and arguments. It either waits
 * and returns the exit status, or returns the pid at once; it returns -1 when nothing can start.
 * The fixture copies the helper at ARGV_WRITER_PATH into a per-test scratch folder. As these tests
 * expect it, the helper writes its current folder and each argv entry to the file named by
 * ARGV_WRITER_OUTPUT and exits with ARGV_WRITER_STATUS. A test therefore learns whether and how
 * the program ran from that file and from the result. The cases cover how a name resolves to a
 * file, including a .exe name that stands for a native file beside it.
 */
#include "platform/process_start.h"
#include "tests/support/process/poll_until.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::StartMode;
using platform::StartProcess;

// Owns a scratch folder holding copies of the argv writer under several
// names, and restores the current folder and PATH afterwards.
class ProcessStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds the pid and the test name, so concurrent runs and separate tests
        // never share a folder.
        folder_ = fs::temp_directory_path()
            / ("process_start_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "tools");
        output_ = folder_ / "argv.txt";
        ::setenv("ARGV_WRITER_OUTPUT", output_.c_str(), 1);
        // The current folder and PATH are process-wide and the tests change both, so they are
        // saved here and restored in TearDown. An unset PATH is saved as an empty string.
        oldFolder_ = fs::current_path();
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override
    {
        // The current folder is restored before folder_ is removed, because a test may have left
        // it inside folder_.
        fs::current_path(oldFolder_);
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("ARGV_WRITER_OUTPUT");
        ::unsetenv("ARGV_WRITER_STATUS");
        fs::remove_all(folder_);
    }

    fs::path Install(const fs::path& name)
    {
        const auto target = folder_ / name;
        // The helper is copied to a path relative to folder_. Overwriting lets the same name be
        // installed again.
        fs::copy_file(ARGV_WRITER_PATH, target, fs::copy_options::overwrite_existing);
        return target;
    }

    std::string Output() const
    {
        // The file is read in binary mode so that line ends compare exactly. A missing file gives
        // an empty string.
        std::ifstream file(output_, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path folder_;
    fs::path output_;
    fs::path oldFolder_;
    std::string oldPath_;
};

TEST_F(ProcessStartTest, ArgumentsArriveUnchangedWithArgv0AndTheCurrentFolder)
{
    const auto program = Install("tools/Tool");
    fs::current_path(folder_ / "tools");
    // argv[0] differs from the program path and holds doubled blanks and quotes. The empty last
    // argument must still arrive as argv[3].
    ASSERT_EQ(
        StartProcess(StartMode::Wait, program.string(), "first  \"zero\" ", { "-Harbinet", " two  blanks ", "" }), 0);
    EXPECT_EQ(Output(),
        "cwd=" + (folder_ / "tools").string() + "\nargv[0]=first  \"zero\" \nargv[1]=-Harbinet\nargv[2]= two  blanks \n"
            + "argv[3]=\n");
}

TEST_F(ProcessStartTest, WhichFileRuns)
{
    struct Case {
        const char* description;
        const char* installed; // relative to the scratch folder; empty: none
        const char* program; // as the caller names it
        const char* currentFolder; // relative to the scratch folder
        bool onPath; // the tools folder is on PATH
        bool starts;
    };
    // In the first case, the installed name has its own dot, so it starting shows that only the
    // trailing .exe is dropped. The second case shows that the suffix matches in any case.
    const Case cases[] = {
        { "exe name finds the native program beside it", "tools/Quaylet1.52", "tools/Quaylet1.52.exe", "", false,
            true },
        { "exe in another case", "tools/Viewer", "tools/Viewer.EXE", "", false, true },
        { "bare name in the current folder", "tools/Vennick", "Vennick.exe", "tools", false, true },
        { "bare name along PATH", "tools/Vennick", "Vennick.exe", "", true, true },
        { "missing program", "", "tools/Missing.exe", "", false, false },
        { "bare name found nowhere without exe", "", "Missing", "", false, false },
        { "native name without the exe suffix", "tools/Native", "tools/Native", "", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case starts from an empty tools folder and no output file, so the output existing
        // shows that this case's program ran.
        fs::remove_all(folder_ / "tools");
        fs::create_directories(folder_ / "tools");
        fs::remove(output_);
        if (*c.installed)
            Install(c.installed);
        fs::current_path(folder_ / c.currentFolder);
        ::setenv("PATH", c.onPath ? (folder_ / "tools").c_str() : (folder_ / "empty").c_str(), 1);
        const int result = StartProcess(StartMode::Wait, c.program, "argv0", {});
        // Under Wait, the helper exits with 0, so any other result counts as not started. The
        // result is printed on failure.
        EXPECT_EQ(result == 0, c.starts) << result;
        EXPECT_EQ(fs::exists(output_), c.starts);
    }
}

TEST_F(ProcessStartTest, AFileThatIsNeitherProgramNorWindowsProgramDoesNotStart)
{
    std::ofstream(folder_ / "tools/readme.txt") << "text";
    // The file neither starts like a native program nor with the "MZ" of a Windows program, so the
    // start gives -1.
    EXPECT_EQ(StartProcess(StartMode::NoWait, (folder_ / "tools/readme.txt").string(), "x", {}), -1);
}

TEST_F(ProcessStartTest, AWindowsProgramNeedsWine)
{
    // The "MZ" start marks a Windows program. With PATH pointing nowhere, no Wine can be found, so
    // both this file and a bare .exe name give -1.
    std::ofstream(folder_ / "tools/Game.exe", std::ios::binary) << "MZ\x90";
    ::setenv("PATH", (folder_ / "empty").c_str(), 1);
    EXPECT_EQ(StartProcess(StartMode::NoWait, (folder_ / "tools/Game.exe").string(), "x", {}), -1);
    EXPECT_EQ(StartProcess(StartMode::NoWait, "notepad.exe", "x", {}), -1);
}

TEST_F(ProcessStartTest, WaitGivesTheExitStatus)
{
    const auto program = Install("tools/Tool");
    ::setenv("ARGV_WRITER_STATUS", "7", 1);
    EXPECT_EQ(StartProcess(StartMode::Wait, program.string(), "Tool", {}), 7);
    // A child killed by a signal is reported as 128 plus the signal number, as shells do. Here
    // that is 128 + SIGTERM.
    EXPECT_EQ(StartProcess(StartMode::Wait, "/bin/sh", "sh", { "-c", "kill -TERM $$" }), 128 + SIGTERM);
}

TEST_F(ProcessStartTest, NoWaitGivesThePidAndLeavesNoZombie)
{
    // NoWait returns the pid at once. /proc/<pid>/stat disappears only once the ended child has
    // been reaped, so its vanishing shows that StartProcess collects the child itself. The check
    // polls every 10 ms for up to 10 s.
    const int pid = StartProcess(StartMode::NoWait, "/bin/sh", "sh", { "-c", "exit 0" });
    ASSERT_GT(pid, 0);
    const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
    testsupport::PollUntil([&] { return !fs::exists(stat); }, std::chrono::seconds(10), std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(stat)) << "the ended child was not collected";
}

} // namespace
