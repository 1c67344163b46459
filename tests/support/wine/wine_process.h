#pragma once

#include "tests/support/wine/wine_prefix.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A program run by `wine` in a prefix: its standard output is a pipe the test
// reads lines from; standard input and error are /dev/null. It is killed when
// the object goes or the test process dies.
class WineProcess {
public:
    // arguments[0] is the program (a Windows .exe); extraEnvironment holds
    // "NAME=value" entries added to the test's environment and the prefix's.
    WineProcess(const WinePrefix& prefix, const std::vector<std::string>& arguments,
        const std::vector<std::string>& extraEnvironment = {});
    ~WineProcess();
    WineProcess(const WineProcess&) = delete;
    WineProcess& operator=(const WineProcess&) = delete;

    // The next line of standard output without its line end; nullopt when
    // none comes within the time or the output ends.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

    // The exit status once the program has ended within the time, else
    // nullopt.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int output_ = -1;
    bool reaped_ = false;
    std::string buffered_;
};

// Runs a program (found along PATH) to its end with the "NAME=value" entries
// added to the test's environment; its exit status, or -1 when it cannot be
// started or does not end within the time (it is killed then).
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environmentAdditions,
    std::chrono::milliseconds timeout);

// Runs a Windows program under wine to its end with the prefix's environment and gives its exit
// status; -1 when it cannot be started or does not end within the time.
int RunInPrefix(const WinePrefix& prefix, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout = std::chrono::seconds(60),
    const std::vector<std::string>& extraEnvironment = {});

} // namespace testsupport
