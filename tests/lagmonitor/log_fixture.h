#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "lagmonitor/core/log_decoder.h"
#include "lagmonitor/measure/log_writer.h"
#include "tests/support/files/crlf_lines.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/folder_names.h"
#include "tests/support/files/scratch_folder.h"

namespace lagmonitor::test {

inline constexpr char kTestPassword[] = "LeaguePasswordForTests";

// The plain lines of a temporary log, decoded by the league's rule; a line
// that does not decode comes back as "<undecodable>".
inline std::vector<std::string> TempLogLines(const std::string& path)
{
    std::vector<std::string> plain;
    for (const std::string& stored : testsupport::CrLfLines(testsupport::ReadWholeFile(path))) {
        const std::optional<std::string> line = DecodeStoredLine(stored);
        plain.push_back(line ? *line : "<undecodable>");
    }
    return plain;
}

// Runs the test in a folder of its own as the current folder, where the log
// files go; the temporary log lies in a "system32" folder beside it.
class LogFolderTest : public ::testing::Test {
protected:
    LogFolderTest()
    {
        previous_ = std::filesystem::current_path();
        current_ = folder_.File("current");
        system_ = folder_.File("system32");
        std::filesystem::create_directories(current_);
        std::filesystem::create_directories(system_);
        std::filesystem::current_path(current_);
    }
    ~LogFolderTest() override { std::filesystem::current_path(previous_); }

    std::string TempLog() const { return (system_ / kTempLogName).string(); }
    LogWriter Writer()
    {
        return LogWriter(
            TempLog(), [this] { return clocktime; }, kTestPassword);
    }
    LogWriter::ClosingHooks Hooks()
    {
        return { [this] { return actualtime; }, [this] { ++stops; } };
    }

    std::string clocktime = "12:00:05";
    std::string actualtime = "14.03.2007 19:22:05";
    int stops = 0;
    testsupport::ScratchFolder folder_;
    std::filesystem::path previous_;
    std::filesystem::path current_;
    std::filesystem::path system_;
};

} // namespace lagmonitor::test
