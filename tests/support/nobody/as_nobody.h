#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The command line that runs a test program as uid/gid 65534 through setpriv.
// The program runs from a copy that uid 65534 may enter even when the build
// folder lies where only root may go; the copies go when the tests end.
std::vector<std::string> AsNobodyCommand(const std::string& program);

// The same with the group id given (uid 65534 still) and the copy under the
// file name given (the program's own when empty).
std::vector<std::string> AsNobodyCommand(const std::string& program, int groupId, const std::string& fileName);

// The command prefix that runs a tool as uid/gid 65534 with no capability,
// its own open of another process's memory refused (EACCES) as a system
// refuses it where only a tracer may open it: a library preloaded into the
// tool refuses it. The memory gate, which the tool starts with no
// environment, opens the game of uid/gid 65534 for it.
std::vector<std::string> AsNobodyNeedingTheGate();

} // namespace testsupport
