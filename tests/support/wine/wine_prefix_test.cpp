// The Wine prefix of the tests: made under the temporary folder, in use by
// the programs it starts, and ended with everything running in it.
#include "tests/support/wine/wine_prefix.h"
#include "tests/support/wine/wine_process.h"

#include <gtest/gtest.h>

#include <optional>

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

} // namespace
