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

// The command prefix that runs a tool as uid/gid 65534 with the effective
// group 65533 and no capability. The system opens another process's memory
// by the caller's effective ids, the memory gate by its real ones: the game
// of uid/gid 65534 is refused to the tool itself, as a system that keeps
// programs out of one another's memory would refuse it, and the gate opens
// it for the tool.
std::vector<std::string> AsNobodyNeedingTheGate();

} // namespace testsupport
