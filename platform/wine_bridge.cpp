#include "platform/wine_bridge.h"

#include "platform/wine_bridge_runs.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::wine {

// A start under way: the runs of the bridge for it.
struct PendingStart::State {
    runs::BridgeRuns runs;
};

namespace {

using runs::BridgeRuns;
using runs::RunEnd;

// Wine's first start in a prefix whose server is not running yet takes a few
// seconds; a bridge that a caller waits for and that takes longer than this,
// with its runs and the pauses between them, is stuck and is ended.
constexpr auto kBridgeTimeout = std::chrono::seconds(30);

// The bridge's exit status when it has done what it was asked
// (platform/wine_bridge/bridge_main.cpp).
constexpr int kBridgeDone = 0;

// Values reach the bridge as "x" and two hex digits per byte: Wine turns our
// arguments into a Windows command line and the bridge's run-time library
// splits it again, which would change quotes, backslashes, blanks and bytes
// outside ASCII.
std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "x";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

// Runs the bridge and waits for it, at most kBridgeTimeout in all. None when
// it could not be run at all.
std::optional<RunEnd> RunBridge(std::vector<std::string> arguments)
{
    const auto deadline = std::chrono::steady_clock::now() + kBridgeTimeout;
    auto begun = BridgeRuns::Begin(std::move(arguments));
    auto* runs = std::get_if<BridgeRuns>(&begun);
    if (runs == nullptr) {
        return std::nullopt;
    }
    return runs->WaitForEnd(deadline);
}

// The answer to a start: the started program's id, or -1.
int StartedId(const RunEnd& end)
{
    return runs::PrintedId(end.output).value_or(-1);
}

// A program the bridge can start: an absolute path to a regular file.
std::optional<std::filesystem::path> StartableProgram(const std::filesystem::path& program)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(program, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) {
        return std::nullopt;
    }
    return absolute;
}

// The bridge's arguments for a start with an exact command line; none when
// it cannot be made (CreateProcess reads the command line up to its first
// zero byte).
std::optional<std::vector<std::string>> CommandLineArguments(
    const std::filesystem::path& program, const std::string& commandLine)
{
    const auto absolute = StartableProgram(program);
    if (commandLine.find('\0') != std::string::npos || !absolute) {
        return std::nullopt;
    }
    return std::vector<std::string> { "start", Hex(absolute->string()), Hex(commandLine) };
}

// The bridge's arguments for a start as the run-time library's spawn makes
// it; none when it cannot be made.
std::optional<std::vector<std::string>> SpawnArguments(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    std::string further;
    for (const std::string& argument : arguments) {
        further += ' ';
        further += argument;
    }
    const auto absolute = StartableProgram(program);
    if ((argv0 + further).find('\0') != std::string::npos || !absolute) {
        return std::nullopt;
    }
    return std::vector<std::string> { "spawn", Hex(absolute->string()), Hex(argv0), Hex(further) };
}

int WaitedStart(std::optional<std::vector<std::string>> arguments)
{
    if (!arguments) {
        return -1;
    }
    const std::optional<RunEnd> end = RunBridge(std::move(*arguments));
    return end ? StartedId(*end) : -1;
}

std::variant<PendingStart, BeginFailure> BeginStart(std::optional<std::vector<std::string>> arguments)
{
    if (!arguments) {
        return BeginFailure { BeginFailure::Reason::NoProgram, runs::BridgePath(), {} };
    }
    auto begun = BridgeRuns::Begin(std::move(*arguments));
    if (auto* failure = std::get_if<BeginFailure>(&begun)) {
        return std::move(*failure);
    }
    return PendingStart(std::make_unique<PendingStart::State>(std::get<BridgeRuns>(std::move(begun))));
}

} // namespace

PendingStart::PendingStart(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

PendingStart::PendingStart(PendingStart&&) noexcept = default;
PendingStart& PendingStart::operator=(PendingStart&&) noexcept = default;

// A bridge never waited for is left to end on its own.
PendingStart::~PendingStart() = default;

int PendingStart::EndedDescriptor() const
{
    return state_ ? state_->runs.EndedDescriptor() : -1;
}

std::optional<std::chrono::steady_clock::time_point> PendingStart::NextRunAt() const
{
    return state_ ? state_->runs.NextRunAt() : std::nullopt;
}

int PendingStart::Answer()
{
    return state_ ? StartedId(state_->runs.WaitForEnd(std::nullopt)) : -1;
}

std::optional<int> PendingStart::AnswerIfEnded()
{
    if (!state_) {
        return -1;
    }
    const std::optional<RunEnd> end = state_->runs.EndIfEnded();
    if (!end) {
        return std::nullopt;
    }
    return StartedId(*end);
}

bool DdePoke(std::string_view service, std::string_view topic, std::string_view item, std::string_view text)
{
    const std::optional<RunEnd> end = RunBridge({ "poke", Hex(service), Hex(topic), Hex(item), Hex(text) });
    return end && end->status == kBridgeDone;
}

int StartWithCommandLine(const std::filesystem::path& program, const std::string& commandLine)
{
    return WaitedStart(CommandLineArguments(program, commandLine));
}

std::variant<PendingStart, BeginFailure> BeginStartWithCommandLine(
    const std::filesystem::path& program, const std::string& commandLine)
{
    return BeginStart(CommandLineArguments(program, commandLine));
}

std::variant<PendingStart, BeginFailure> BeginStartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    return BeginStart(SpawnArguments(program, argv0, arguments));
}

int StartAsSpawned(
    const std::filesystem::path& program, const std::string& argv0, const std::vector<std::string>& arguments)
{
    return WaitedStart(SpawnArguments(program, argv0, arguments));
}

} // namespace platform::wine
