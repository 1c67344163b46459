#include "platform/shell.h"
#include "tests/support/process/poll_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ShellOpen, SeamSeesTheAddressInsteadOfStartingAnything)
{
    std::string seen;
    platform::SetShellOpenHandler([&](const std::string& address) {
        seen = address;
        return true;
    });
    EXPECT_TRUE(platform::ShellOpen("http://127.0.0.1:9/home page?a=1&b=$(x)"));
    platform::SetShellOpenHandler({});
    EXPECT_EQ(seen, "http://127.0.0.1:9/home page?a=1&b=$(x)");
}

// A stand-in for xdg-open on PATH that writes its arguments, one per line,
// into a file, shows that the address arrives as one argument, unchanged.
TEST(ShellOpen, StartsXdgOpenWithTheAddressAsItsOneArgument)
{
    const fs::path folder = fs::temp_directory_path() / ("shell-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path record = folder / "args.txt";
    {
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record.string() << ".tmp\n"
               << "mv " << record.string() << ".tmp " << record.string() << "\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);

    const std::string address = "http://127.0.0.1:9/a b;c'd";
    EXPECT_TRUE(platform::ShellOpen(address));
    ::setenv("PATH", oldPath.c_str(), 1);

    testsupport::PollUntil([&] { return fs::exists(record); }, std::chrono::seconds(5));
    std::ifstream in(record);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), address + "\n");
    fs::remove_all(folder);
}

TEST(ShellOpen, MissingOpenerIsReportedAsFailure)
{
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent-folder", 1);
    EXPECT_FALSE(platform::ShellOpen("http://127.0.0.1:9/"));
    ::setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
