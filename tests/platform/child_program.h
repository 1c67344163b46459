#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    int exitCode = -1; // -1 when it could not run or did not exit normally
    std::string output; // what it wrote to standard output
};

// Runs a program (found on PATH when the name has no "/") with the arguments
// and waits for it, without a shell.
ChildResult RunChild(const std::vector<std::string>& argv);

} // namespace testsupport
