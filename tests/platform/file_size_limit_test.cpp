// A write past the file-size limit fails with EFBIG in every program of the
// suite that writes files, and the programs the suite starts get the
// signal's default back.
#include "platform/file_size_limit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/spawn_attributes.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The line "Name:\tvalue" of /proc/PID/status; none when it cannot be read.
std::optional<std::string> StatusField(int pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return std::nullopt;
}

bool IgnoresFileSizeSignal(const std::string& sigIgn)
{
    return (std::strtoull(sigIgn.c_str(), nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
}

// With the call, a write that passes the limit is cut at the limit and the
// next fails with EFBIG; without it the kernel ends the program.
TEST(FileSizeLimit, AWritePastTheLimitFailsInsteadOfEndingTheProgram)
{
    testsupport::ScratchFolder scratch;
    for (const bool call : { true, false }) {
        SCOPED_TRACE(call ? "with the call" : "without it");
        const fs::path file = scratch.path() / (call ? "with" : "without");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            if (call)
                platform::LetWritesPastTheSizeLimitFail();
            const rlimit limit { 10, RLIM_INFINITY };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const std::string bytes(20, 'x');
            if (::write(fd, bytes.data(), bytes.size()) != 10)
                ::_exit(3);
            errno = 0;
            if (::write(fd, bytes.data(), 1) != -1 || errno != EFBIG)
                ::_exit(4);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (call) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0); // 3: the write was not cut; 4: no EFBIG
            EXPECT_EQ(testsupport::ReadWholeFile(file), std::string(10, 'x'));
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
    }
}

// A program the suite starts (the game, a terminal, the browser) is ended by
// the limit as it would be started from a shell.
TEST(FileSizeLimit, AStartedProgramGetsTheSignalsDefaultBack)
{
    testsupport::ScratchFolder scratch;
    const fs::path out = scratch.path() / "status";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::LetWritesPastTheSizeLimitFail();
        const platform::CleanSignalsSpawnAttributes attributes;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = "cat";
        std::string argument = "/proc/self/status";
        char* argv[] = { program.data(), argument.data(), nullptr };
        pid_t cat = 0;
        if (::posix_spawnp(&cat, "cat", &actions, attributes.get(), argv, environ) != 0)
            ::_exit(2);
        int status = 0;
        ::waitpid(cat, &status, 0);
        ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string text = testsupport::ReadWholeFile(out);
    const auto at = text.find("SigIgn:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_FALSE(IgnoresFileSizeSignal(text.substr(text.find_first_not_of(" \t", at + 7))));
}

// Each program sets it up first thing: seen in /proc while it runs, or in
// what it left when it ended early (a zombie keeps its signal settings
// until it is reaped). The programs run in a network namespace of their
// own, with their folders in the test's.
TEST(FileSizeLimit, EveryProgramThatWritesFilesLetsSuchWritesFail)
{
    ASSERT_EQ(std::signal(SIGXFSZ, SIG_DFL), SIG_DFL) << "the test itself must not ignore the signal";
    struct Case {
        const char* path;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { PINGROVE_PATH, {} },
        { HARBINET07_PATH, {} },
        { VENNICKGUI_PATH, {} },
        { QUAYLET_152_PATH, {} },
        { QUAYLET_111_PATH, { "-Harbinet" } },
        { RECORDER_PATH, {} },
        { VIEWER_PATH, {} },
    };
    testsupport::ScratchFolder scratch;
    for (const char* sub : { "home", "run", "windows", "registry" })
        fs::create_directories(scratch.path() / sub);
    fs::permissions(scratch.path() / "run", fs::perms::owner_all);
    std::vector<std::string> environment {
        "HOME=" + (scratch.path() / "home").string(),
        "XDG_RUNTIME_DIR=" + (scratch.path() / "run").string(),
        "windir=" + (scratch.path() / "windows").string(),
        "HARBINET_REGISTRY_DIR=" + (scratch.path() / "registry").string(),
        "PATH=/usr/bin:/bin",
        "SDL_AUDIODRIVER=dummy",
    };
    if (const char* display = std::getenv("DISPLAY"))
        environment.push_back(std::string("DISPLAY=") + display);
    for (const Case& c : cases) {
        const fs::path name = fs::path(c.path).filename();
        SCOPED_TRACE(name.string());
        const fs::path folder = scratch.path() / name;
        fs::create_directories(folder);
        fs::copy_file(c.path, folder / name);
        std::vector<std::string> argv { "unshare", "--net", "--", (folder / name).string() };
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testsupport::ChildProcess program(argv, { .folder = folder, .environment = environment });
        ASSERT_TRUE(program.started());
        std::string sigIgn;
        const bool seen = testsupport::PollUntil(
            [&] {
                const auto state = StatusField(program.pid(), "State");
                const auto ignored = StatusField(program.pid(), "SigIgn");
                if (!state || !ignored)
                    return false;
                sigIgn = *ignored;
                return IgnoresFileSizeSignal(sigIgn) || state->front() == 'Z';
            },
            10s);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(IgnoresFileSizeSignal(sigIgn)) << "SigIgn: " << sigIgn;
    }
}

} // namespace
