/*
 * Starts the panel program as a child process and measures how long it takes for its window to
 * appear. The environment is built from the inherited one with the caller's changes applied, and
 * Qt's X platform is always forced. The command line can be wrapped for the black-hole network and
 * then for setpriv. The start time is taken before the launch, so every wait counts from just
 * before the program begins.
 */
#include "panel_process.h"

#include "platform/window.h"
#include "tests/support/desktop/viewable.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/black_hole.h"

#include <unistd.h>

extern char** environ;

namespace botpanel::testing {
namespace {

std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes)
{
    // The platform is set after copying, so any caller value for QT_QPA_PLATFORM is overridden.
    std::map<std::string, std::optional<std::string>> variables = changes;
    variables["QT_QPA_PLATFORM"] = "xcb";
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An entry without '=' finds npos, so the whole entry becomes the name.
        const std::string name = text.substr(0, text.find('='));
        // Any inherited variable named in the map is dropped, whether the map sets it or removes
        // it. For example, windir mapped to nullopt skips the inherited windir and adds nothing.
        if (!variables.count(name))
            result.push_back(text);
    }
    for (const auto& [name, value] : variables) {
        if (value)
            result.push_back(name + "=" + *value);
    }
    return result;
}

std::vector<std::string> Argv(const PanelStart& start)
{
    std::vector<std::string> argv = { start.program.string() };
    if (start.blackHoleNetwork)
        argv = testsupport::InBlackHoleNetwork(argv);
    // This is inserted after the black-hole wrapping, so setpriv is the outermost command and
    // everything it runs, the wrapper included, runs as uid/gid 65534.
    if (start.asNobody)
        argv.insert(argv.begin(), { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
    return argv;
}

} // namespace

// started_ is declared before process_, so it is set first and the measured time includes the
// launch itself.
PanelProcess::PanelProcess(const PanelStart& start)
    : started_(std::chrono::steady_clock::now())
    , process_(Argv(start), { .environment = Environment(start.environment) })
{
}

bool PanelProcess::Ended()
{
    // A zero wait only polls the process. A process that never started counts as ended.
    return !process_.started() || process_.WaitForExit(std::chrono::milliseconds(0)).has_value();
}

std::optional<double> PanelProcess::WaitForWindowMs(int timeoutMs) const
{
    if (!process_.started())
        return std::nullopt;
    // The budget counts from the start, not from this call. A 60000 ms timeout asked for 1500 ms
    // after the start leaves 58500 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        started_ + std::chrono::milliseconds(timeoutMs) - std::chrono::steady_clock::now());
    const bool shown = testsupport::PollUntil(
        [&] {
            const auto window = platform::FindWindow(std::nullopt, "Vennick GUI by Tarrow");
            // The pid is compared so that a window with the same caption from another process is
            // not taken.
            return window && platform::WindowProcessId(*window) == process_.pid() && testsupport::Viewable(*window);
        },
        left, std::chrono::milliseconds(5));
    if (!shown)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
}

} // namespace botpanel::testing
