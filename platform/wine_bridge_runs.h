#pragma once

#include "platform/unique_fd.h"
#include "platform/wine_bridge.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The runs of one call of the Wine bridge: `wine <bridge> arguments...`,
// and, when Wine turned a run away with nothing started, a further run after
// a short pause. Known only to the bridge's client (wine_bridge.cpp).
namespace platform::wine::runs {

using Clock = std::chrono::steady_clock;

// Where the bridge is looked for (see wine_bridge.h).
std::filesystem::path BridgePath();

// How a run of the bridge ended: its exit status (-1 when it ended by a
// signal, was ended as stuck, or could not be run) and what it wrote on its
// standard output.
struct RunEnd {
    int status = -1;
    std::string output;
};

// The process id the bridge printed for the program it started (its first
// line, digits alone); none when it printed none. Once printed, the program
// runs, whatever the bridge's exit status after it.
std::optional<int> PrintedId(const std::string& output);

// True when the run surely started nothing and may be made again: the
// bridge printed no id and said that Wine's server shuts down, or Wine
// turned the bridge away before it ran (status 1, nothing on standard
// output: the client could not reach the prefix's server, or lost it).
bool NothingStarted(const RunEnd& end);

// The pause before run `run` (2 for the second): short, and longer each
// time, so the runs do not all fall into one shutdown of Wine's server.
Clock::duration PauseBefore(int run);

// One call's runs. Every run gets the folder, the environment and the
// arguments of the first, whatever the caller changes meanwhile.
class BridgeRuns {
public:
    // Makes the first run, in the current folder with the current
    // environment; or says why it cannot be made.
    static std::variant<BridgeRuns, BeginFailure> Begin(std::vector<std::string> arguments);

    BridgeRuns(BridgeRuns&&) noexcept = default;
    BridgeRuns& operator=(BridgeRuns&&) noexcept = default;
    ~BridgeRuns() = default;

    // Readable when the current run has ended; -1 while the runs pause, and
    // where the kernel or a sandbox refuses pidfd_open.
    int EndedDescriptor() const { return ended_.get(); }

    // While the runs pause: when the next run is due.
    std::optional<Clock::time_point> NextRunAt() const { return nextRunAt_; }

    // The last run's end once the runs are over; none while a run goes on
    // or the runs pause. Never waits: a further run due is made here.
    std::optional<RunEnd> EndIfEnded();

    // Waits until the runs are over and gives the last run's end. With a
    // deadline, a run still going then is ended (status -1), and no run is
    // made that the deadline would cut into.
    RunEnd WaitForEnd(std::optional<Clock::time_point> deadline);

private:
    BridgeRuns() = default;
    // Starts a run: 0, or the system's reason why it could not.
    int Spawn();
    // The run's end when it has ended, looked at without waiting.
    std::optional<RunEnd> PollRun();
    // Takes a run's end: none when a further run is to come after a pause.
    std::optional<RunEnd> Settle(RunEnd end);
    // Makes the next run; its end at once when it could not be made.
    std::optional<RunEnd> RunNext();
    void ReadOutput();

    // What every run is given.
    std::vector<std::string> argv_;
    std::vector<std::string> environment_;
    UniqueFd folder_;

    int runs_ = 0;
    std::optional<Clock::time_point> nextRunAt_;
    // The end of the run that Wine turned away, while the runs pause.
    RunEnd turnedAway_;
    // The current run.
    pid_t pid_ = 0;
    UniqueFd output_;
    bool outputOpen_ = false;
    UniqueFd ended_;
    std::string written_;
};

} // namespace platform::wine::runs
