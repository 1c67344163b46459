// The Wine prefix of the tests: made under the temporary folder, in use by
// the programs it starts, and ended with everything running in it.
#include "tests/support/wine/wine_prefix.h"
#include "tests/support/wine/wine_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(WinePrefixTest, EndingThePrefixEndsItsProgramsAndRemovesIt)
{
    if (!testsupport::WinePrefix::WineInstalled()) {
        GTEST_SKIP() << "wine is not installed";
    }
    std::optional<testsupport::WinePrefix> prefix;
    prefix.emplace();
    const fs::path path = prefix->path();
    EXPECT_TRUE(fs::is_directory(path / "drive_c" / "windows"));
    EXPECT_TRUE(fs::path(path).string().starts_with(fs::temp_directory_path().string()));

    const fs::path records = path.parent_path() / "pokes";
    testsupport::WineProcess server(*prefix, { DDE_SERVER_STANDIN_PATH, "Service", "Topic", records.string() });
    ASSERT_EQ(server.ReadLine(60s), "ready");
    prefix.reset();
    EXPECT_TRUE(server.WaitForExit(10s).has_value()) << "a program of the prefix still runs";
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Prefixes share the files of one booted prefix; what a program writes into
// the registry of one must not reach the next.
TEST(WinePrefixTest, RegistryWritesStayInTheirPrefix)
{
    if (!testsupport::WinePrefix::WineInstalled()) {
        GTEST_SKIP() << "wine is not installed";
    }
    const std::string key = "WinePrefixTest" + std::to_string(::getpid());
    {
        testsupport::WinePrefix first;
        ASSERT_EQ(testsupport::RunInPrefix(first, { "reg", "add", "HKCU\\Software\\" + key, "/f" }), 0);
        ASSERT_EQ(testsupport::RunInPrefix(first, { "reg", "add", "HKLM\\Software\\" + key, "/f" }), 0);
        first.KillAll(); // the server saves the hives
        ASSERT_NE(FileText(first.path() / "user.reg").find(key), std::string::npos);
        ASSERT_NE(FileText(first.path() / "system.reg").find(key), std::string::npos);
    }
    testsupport::WinePrefix second;
    EXPECT_EQ(FileText(second.path() / "user.reg").find(key), std::string::npos);
    EXPECT_EQ(FileText(second.path() / "system.reg").find(key), std::string::npos);
}

} // namespace
