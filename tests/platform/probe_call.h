#pragma once

#include "tests/support/process/child_process.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The platform probe's command, inside a filter that refuses the file calls
// named (refuse_file_calls) unless none are.
inline std::vector<std::string> ProbeCommand(const std::string& refused, std::vector<std::string> call)
{
    std::vector<std::string> argv;
    if (!refused.empty())
        argv = { REFUSE_FILE_CALLS_PATH, refused };
    argv.push_back(PLATFORM_PROBE_PATH);
    argv.insert(argv.end(), std::make_move_iterator(call.begin()), std::make_move_iterator(call.end()));
    return argv;
}

// One call of the probe in a process of its own and the line it printed. A
// probe that hangs (a call that waits for ever) fails the test, after a
// last-resort guard, instead of holding it.
inline std::string ProbeLine(const std::string& refused, std::vector<std::string> call)
{
    using namespace std::chrono_literals;
    ChildProcess probe(ProbeCommand(refused, std::move(call)), { .talk = true });
    std::string answer = probe.ReadLine(120s).value_or("no answer");
    if (!probe.WaitForExit(120s))
        answer += " (still running)";
    return answer;
}

} // namespace testsupport
