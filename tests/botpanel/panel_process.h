#pragma once

#include "tests/support/process/child_process.h"
#include "tests/support/servers/black_hole.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace botpanel::testing {

// How to start the real panel program.
struct PanelStart {
    std::filesystem::path program;
    // Environment changes: a value sets the variable, none removes it.
    std::map<std::string, std::optional<std::string>> environment;
    // Runs the panel in a network namespace of its own where 10.254.0.0/24
    // is routed into the loopback device, so a connection there is never
    // answered, not even refused.
    bool blackHoleNetwork = false;
    // Runs the panel as uid/gid 65534.
    bool asNobody = false;
};

// The address in the black-hole network that nothing answers.
using testsupport::kBlackHoleAddress;

// The panel program, started without a shell on the caller's X display with
// Qt's X platform; killed when the object goes.
class PanelProcess {
public:
    explicit PanelProcess(const PanelStart& start);

    int pid() const { return process_.pid(); }

    // Milliseconds from the start until a top-level window captioned "Vennick
    // GUI by Tarrow" of this process is found by the window lookup and shown
    // (the program makes it before it puts the library in place); none when
    // it does not show within the time.
    std::optional<double> WaitForWindowMs(int timeoutMs) const;

    // True once the process has ended.
    bool Ended();

private:
    std::chrono::steady_clock::time_point started_;
    testsupport::ChildProcess process_;
};

} // namespace botpanel::testing
