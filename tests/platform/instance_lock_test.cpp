#include "platform/instance_lock.h"
#include "platform/process_start.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

using platform::InstanceLock;

std::string UniqueName(const char* base)
{
    return std::string(base) + " " + std::to_string(::getpid());
}

TEST(InstanceLockTest, OneHolderPerNameUntilItEnds)
{
    const auto name = UniqueName("Fifa 07 Harbinet");
    auto first = InstanceLock::TryTake(name);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::TryTake(name)) << "a second holder of the same name";
    EXPECT_TRUE(InstanceLock::TryTake(name + " other")) << "another name is free";
    first.reset();
    EXPECT_TRUE(InstanceLock::TryTake(name)) << "free again after the first ended";
}

TEST(InstanceLockTest, AnotherProcessSeesTheLockAndAStartedProgramDoesNotKeepIt)
{
    const auto name = UniqueName("Pingrove");
    auto lock = InstanceLock::TryTake(name);
    ASSERT_TRUE(lock);

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(InstanceLock::TryTake(name) ? 1 : 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another process took a held lock";

    // A program started while the lock is held runs on after the holder
    // lets go; the lock must not live on in it.
    const int running = platform::StartProcess(platform::StartMode::NoWait, "/bin/sleep", "sleep", { "5" });
    ASSERT_GT(running, 0);
    lock.reset();
    EXPECT_TRUE(InstanceLock::TryTake(name));
    ::kill(running, SIGKILL);
}

TEST(InstanceLockTest, ExecutableNamesIgnoreCaseButNotTheFolder)
{
    EXPECT_EQ(InstanceLock::NameForExecutable("/Games/Pingrove/Pingrove"),
        InstanceLock::NameForExecutable("/games/PINGROVE/pingrove"));
    EXPECT_NE(
        InstanceLock::NameForExecutable("/games/a/Pingrove"), InstanceLock::NameForExecutable("/games/b/Pingrove"));
}

} // namespace
