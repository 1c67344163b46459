#pragma once

#include "tests/support/files/file_bytes.h"
#include "tests/support/process/poll_until.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace recordertest {

// The real ReelwickRecorder running in a folder of the test's own, with the
// given text as its console input (closed after it) and its console output
// kept in files beside that folder; run by the prefix command when given
// (a command that runs what follows it), and from a copy of the program when
// given (the built one when empty).
class RecorderProcess {
public:
    RecorderProcess(const std::filesystem::path& folder, const std::string& input,
        const std::vector<std::string>& prefix = {}, const std::filesystem::path& program = {});
    ~RecorderProcess();
    RecorderProcess(const RecorderProcess&) = delete;
    RecorderProcess& operator=(const RecorderProcess&) = delete;

    // Its exit status once it has ended on its own within the time; none
    // while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Ends it from outside, as closing the console would.
    void Stop();

    std::string Output() const;
    std::string Errors() const;

private:
    int pid_ = -1;
    std::filesystem::path outputFile_;
    std::filesystem::path errorFile_;
};

using testsupport::ReadWholeFile;

// Polls until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return testsupport::PollUntil(condition, timeout);
}

} // namespace recordertest
