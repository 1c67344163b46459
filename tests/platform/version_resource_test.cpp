#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

PLATFORM_VERSION_RESOURCE("FileVersion=9.8.7.6\nProductName=Probe");

namespace {

namespace fs = std::filesystem;

TEST(VersionResource, ReadsTheVersionCompiledIntoAFile)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const auto version = platform::ReadFileVersion(self);
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (platform::FileVersion { 9, 8, 7, 6 }));
    EXPECT_EQ(version->ToString(), "9.8.7.6");
    EXPECT_EQ(platform::ReadVersionValue(self, "ProductName"), "Probe");
    EXPECT_FALSE(platform::ReadVersionValue(self, "Comments"));
}

TEST(VersionResource, FileWithoutVersionInformationGivesNone)
{
    const fs::path text = fs::temp_directory_path() / ("version-test-" + std::to_string(::getpid()));
    std::ofstream(text) << "not a program";
    EXPECT_FALSE(platform::ReadFileVersion(text));
    fs::remove(text);
    EXPECT_FALSE(platform::ReadFileVersion(text)) << "missing file";
    EXPECT_FALSE(platform::ReadFileVersion("/bin/sh")) << "a program without it";
}

} // namespace
