/*
 * Checks that WindowsFolder follows the windir variable when it holds a path and otherwise falls
 * back to a folder under XDG_DATA_HOME, never the root. It also checks that SystemFolder is
 * system32 beneath that folder and exists once asked for.
 */
#include "platform/windows_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class WindowsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent runs apart, and remove_all clears what an
        // earlier run left behind.
        scratch_ = fs::temp_directory_path() / ("windows_folder_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        ::setenv("XDG_DATA_HOME", scratch_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("windir");
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(scratch_);
    }
    fs::path scratch_;
};

TEST_F(WindowsFolderTest, WindirWhenSet)
{
    ::setenv("windir", (scratch_ / "win").c_str(), 1);
    EXPECT_EQ(platform::WindowsFolder(), scratch_ / "win");
    EXPECT_EQ(platform::SystemFolder(), scratch_ / "win" / "system32");
    // Nothing in the test makes system32, so SystemFolder must create it.
    EXPECT_TRUE(fs::is_directory(scratch_ / "win" / "system32"));
}

TEST_F(WindowsFolderTest, UnsetOrEmptyWindirGivesTheSuitesOwnFolderNeverTheRoot)
{
    // The null entry stands for an unset variable, so both an absent and an empty windir go down
    // the fallback path.
    for (const char* windir : { static_cast<const char*>(nullptr), "" }) {
        if (windir)
            ::setenv("windir", windir, 1);
        else
            ::unsetenv("windir");
        const auto expected = scratch_ / "harbinet07" / "windows";
        EXPECT_EQ(platform::WindowsFolder(), expected);
        EXPECT_EQ(platform::SystemFolder(), expected / "system32");
        EXPECT_TRUE(fs::is_directory(expected / "system32"));
    }
}

} // namespace
