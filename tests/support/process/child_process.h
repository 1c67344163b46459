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
        // Standard input and output on pipes to the test, for SayLine and
        // ReadLine (output then does not apply).
        bool talk = false;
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

    // With talk: one line (the line end added) to its standard input; false
    // when it does not listen.
    bool SayLine(const std::string& line);
    // With talk: the next line it writes (without the line end), waiting at
    // most the time; none when it has closed its output or the time is up.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // With talk: closes its standard input, which it may take for the end.
    void CloseInput();

private:
    int pid_ = -1;
    std::optional<int> exitCode_;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

} // namespace testsupport
