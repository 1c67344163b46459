// Process start of a Windows program (a file starting with "MZ"): it runs
// under Wine in the test's own prefix.
#include "platform/process_start.h"

#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ProcessStartWineTest : public testsupport::WineTest {
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        folder_ = prefix().path().parent_path() / "process-start";
        fs::create_directories(folder_);
        // Named like a program the suite starts, without the native sibling
        // that would be preferred to it.
        program_ = folder_ / "Game Folder" / "Vennick.exe";
        fs::create_directories(program_.parent_path());
        fs::copy_file(COMMAND_LINE_ECHO_PATH, program_, fs::copy_options::overwrite_existing);
        std::ifstream file(program_, std::ios::binary);
        char magic[2] = {};
        ASSERT_TRUE(file.read(magic, 2));
        ASSERT_EQ(std::string(magic, 2), "MZ");
    }

    fs::path folder_;
    fs::path program_;
};

TEST_F(ProcessStartWineTest, WindowsProgramRunsUnderWineWithItsArguments)
{
    struct Case {
        const char* name;
        platform::StartMode mode;
    };
    for (const Case& c :
        { Case { "wait", platform::StartMode::Wait }, Case { "nowait", platform::StartMode::NoWait } }) {
        const fs::path echo = folder_ / (std::string(c.name) + ".txt");
        ::setenv("HARBINET_ECHO_FILE", echo.c_str(), 1);
        const int result = platform::StartProcess(c.mode, program_.string(), "Vennick.exe", { "two words", "x" });
        ::unsetenv("HARBINET_ECHO_FILE");
        if (c.mode == platform::StartMode::Wait) {
            EXPECT_EQ(result, 0) << "the program's own exit status";
        } else {
            EXPECT_GT(result, 0);
        }
        const auto record = testsupport::WaitForEcho(echo, 60s);
        ASSERT_TRUE(record) << c.name;
        // Wine builds the command line from the program's own path (argv[0]
        // cannot reach it) and the arguments, quoting what holds a blank.
        const std::string tail = "\\Game Folder\\Vennick.exe\" \"two words\" x";
        ASSERT_GE(record->commandLine.size(), tail.size()) << record->commandLine;
        EXPECT_EQ(record->commandLine.substr(record->commandLine.size() - tail.size()), tail) << record->commandLine;
        EXPECT_EQ(record->commandLine.front(), '"') << record->commandLine;
    }
}

} // namespace
