#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A program the test starts itself, without a shell, in the test's own
// environment; killed (SIGKILL) and reaped when the object goes unless it
// has ended already.
class ChildProcess {
public:
    struct Options {
        // The child's current folder; empty: the test's own.
        std::filesystem::path folder = {};
        // A file made or emptied for the child's standard output; empty: the
        // test's own output.
        std::filesystem::path output = {};
        // The child's whole environment ("NAME=value"); none: the test's own.
        std::optional<std::vector<std::string>> environment = std::nullopt;
    };

    // argv[0] is looked up along PATH when it holds no "/".
    explicit ChildProcess(std::vector<std::string> argv);
    ChildProcess(std::vector<std::string> argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // -1 when it could not be started.
    int pid() const { return pid_; }

    // The exit code once it has ended within the time (128 + the signal when
    // a signal ended it); none while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    // Ends it now (SIGKILL) unless it has ended already.
    void Kill();

private:
    int pid_ = -1;
    std::optional<int> exitCode_;
};

} // namespace testsupport
