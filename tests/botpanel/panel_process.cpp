#include "panel_process.h"

#include "platform/window.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/black_hole.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace botpanel::testing {
namespace {

std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::map<std::string, std::optional<std::string>> variables = changes;
    variables["QT_QPA_PLATFORM"] = "xcb";
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!variables.count(name))
            result.push_back(text);
    }
    for (const auto& [name, value] : variables) {
        if (value)
            result.push_back(name + "=" + *value);
    }
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

PanelProcess::PanelProcess(const PanelStart& start)
{
    std::vector<std::string> argv = { start.program.string() };
    if (start.blackHoleNetwork)
        argv = testsupport::InBlackHoleNetwork(argv);
    if (start.asNobody)
        argv.insert(argv.begin(), { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
    std::vector<std::string> variables = Environment(start.environment);
    auto argvPointers = Pointers(argv);
    auto environmentPointers = Pointers(variables);
    started_ = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv.front().c_str(), nullptr, nullptr, argvPointers.data(), environmentPointers.data())
        == 0)
        pid_ = pid;
}

PanelProcess::~PanelProcess()
{
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool PanelProcess::Ended()
{
    if (pid_ <= 0 || reaped_)
        return true;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

std::optional<double> PanelProcess::WaitForWindowMs(int timeoutMs) const
{
    if (pid_ <= 0)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        started_ + std::chrono::milliseconds(timeoutMs) - std::chrono::steady_clock::now());
    const bool shown = testsupport::PollUntil(
        [&] {
            const auto window = platform::FindWindow(std::nullopt, "Vennick GUI by Tarrow");
            return window && platform::WindowProcessId(*window) == pid_;
        },
        left, std::chrono::milliseconds(5));
    if (!shown)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
}

} // namespace botpanel::testing
