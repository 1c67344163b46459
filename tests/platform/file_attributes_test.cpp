/*
 * Tests how files map to DOS-style attribute flags. A plain file reads as Archive, a folder as
 * Directory, and a missing path as nullopt. Flags stored with SetFileAttributes read back exactly.
 * Removing the owner's write right adds ReadOnly. Each test works in a temp folder named after the
 * process id, and TearDown removes the folder.
 */
#include "platform/file_attributes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

class FileAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("attr_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        file_ = folder_ / "demo.f07d";
        std::ofstream(file_) << "x";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
};

TEST_F(FileAttributesTest, PlainFileCountsAsArchive)
{
    EXPECT_EQ(platform::GetFileAttributes(file_), platform::AttrArchive);
    EXPECT_EQ(platform::GetFileAttributes(folder_), platform::AttrDirectory);
    EXPECT_EQ(platform::GetFileAttributes(folder_ / "missing"), std::nullopt);
}

TEST_F(FileAttributesTest, StoredAttributesRoundTrip)
{
    ASSERT_TRUE(platform::SetFileAttributes(file_, platform::AttrArchive | platform::AttrHidden));
    EXPECT_EQ(platform::GetFileAttributes(file_), platform::AttrArchive | platform::AttrHidden);
    ASSERT_TRUE(platform::SetFileAttributes(file_, platform::AttrArchive));
    EXPECT_EQ(platform::GetFileAttributes(file_), platform::AttrArchive);
    // Storing attributes on a path that does not exist fails instead of creating the file.
    EXPECT_FALSE(platform::SetFileAttributes(folder_ / "missing", platform::AttrArchive));
}

TEST_F(FileAttributesTest, OwnerWithoutWriteRightMeansReadOnly)
{
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(platform::GetFileAttributes(file_), platform::AttrArchive | platform::AttrReadOnly);
}
