#include "launcher/tool_starts.h"

#include "launcher/game_dir.h"
#include "launcher/harbinet_ini.h"
#include "platform/console_window.h"
#include "platform/process_start.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "platform/wine_bridge.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <variant>

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLauncherSwitch = "-Harbinet";

// Whether a bare program name ("Fifa07.exe") is in the current folder or a
// folder of the search path, as the Windows program or as the native one
// without ".exe". The process start would hand a bare ".exe" name found
// nowhere to Wine, which knows only its own programs.
bool FindsBareProgram(const std::string& name)
{
    std::vector<fs::path> folders { "." };
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos; rest.remove_prefix(colon + 1))
            folders.emplace_back(rest.substr(0, colon).empty() ? "." : std::string(rest.substr(0, colon)));
        folders.emplace_back(rest.empty() ? "." : std::string(rest));
    }
    const fs::path native = fs::path(name).stem();
    std::error_code error;
    for (const fs::path& folder : folders) {
        if (fs::is_regular_file(folder / name, error) || fs::is_regular_file(folder / native, error))
            return true;
    }
    return false;
}

// What the user reads when a Windows program that is there cannot be
// started because Wine or the Wine bridge fails, naming what to mend.
std::string WineFailureMessage(const std::string& name, const platform::wine::BeginFailure& failure)
{
    using Reason = platform::wine::BeginFailure::Reason;
    switch (failure.reason) {
    case Reason::NoWine:
        return name + " is a Windows program and needs Wine, and none was found.\nInstall Wine (Debian package wine).";
    case Reason::NoBridge:
        return name + " needs the Wine bridge, and it is missing:\n" + failure.bridge.string()
            + "\nInstall the suite again.";
    case Reason::WineNotStarted:
    case Reason::NoProgram:
        break;
    }
    return name + " could not be started: Wine would not run (" + failure.error.message() + ").";
}

} // namespace

ToolStarts::ToolStarts(const fs::path& appDir, const fs::path& gameDir, Seams seams)
    : appDir_(appDir)
    , gameDir_(gameDir)
    , seams_(std::move(seams))
{
}

fs::path ToolStarts::Folder(const char* name) const
{
    return appDir_ / name;
}

void ToolStarts::Start(const fs::path& program, const std::string& argv0, const std::vector<std::string>& arguments,
    const std::string& name)
{
    const std::string shownName = name.empty() ? program.filename().string() : name;
    const std::string notFound = shownName + " not found!";
    // `wine <file>` would give a Windows program its own path as argv[0], so
    // a Windows program goes through the Wine bridge, which writes the
    // command line as the run-time library's spawn does. Wine may take long
    // (its first start in a prefix, its update of the prefix after an
    // upgrade): the answer comes later, and the window answers meanwhile.
    const std::optional<platform::ResolvedProgram> resolved = platform::ResolveProgram(program.string());
    std::error_code error;
    if (resolved && resolved->underWine && fs::is_regular_file(resolved->file, error)) {
        // Whole, since other starts change the current folder before the
        // answer comes.
        fs::path file = fs::absolute(resolved->file, error);
        if (error)
            file = resolved->file;
        std::variant<platform::wine::PendingStart, platform::wine::BeginFailure> begun
            = platform::wine::BeginStartAsSpawned(file, argv0, arguments);
        if (const auto* failure = std::get_if<platform::wine::BeginFailure>(&begun)) {
            seams_.showMessage(failure->reason == platform::wine::BeginFailure::Reason::NoProgram
                    ? notFound
                    : WineFailureMessage(shownName, *failure));
            return;
        }
        // The program was there; "not found" only when it has gone since.
        // A bridge that ran and failed is not reported: Wine gives no reason
        // the user could act on.
        auto answered = [file, show = seams_.showMessage, notFound](int id) {
            std::error_code gone;
            if (id == -1 && !fs::exists(file, gone))
                show(notFound);
        };
        auto& pending = std::get<platform::wine::PendingStart>(begun);
        if (seams_.awaitStart)
            seams_.awaitStart(std::move(pending), std::move(answered));
        else
            answered(pending.Answer());
        return;
    }
    if (platform::StartProcess(platform::StartMode::NoWait, program.string(), argv0, arguments) == -1)
        seams_.showMessage(notFound);
}

bool ToolStarts::BringToFrontIfRunning(const std::string& caption)
{
    const std::optional<platform::WindowHandle> window = platform::FindWindow(std::nullopt, caption);
    if (!window)
        return false;
    platform::BringToFront(*window);
    return true;
}

void ToolStarts::StartPanel()
{
    if (BringToFrontIfRunning(kPanelCaption))
        return;
    SetCurrentFolder(Folder("Vennick"));
    const fs::path program = Folder("Vennick") / "VennickGUI.exe";
    Start(program, program.string(), { kLauncherSwitch });
    SetCurrentFolder(appDir_);
}

void ToolStarts::StartPatcher111()
{
    SetCurrentFolder(Folder("Quaylet"));
    const fs::path program = Folder("Quaylet") / "Quaylet1.11.exe";
    Start(program, program.string(), { kLauncherSwitch });
}

void ToolStarts::StartPatcher152()
{
    SetCurrentFolder(Folder("Quaylet"));
    const fs::path program = Folder("Quaylet") / "Quaylet1.52.exe";
    Start(program, program.string(), { kLauncherSwitch });
}

void ToolStarts::StartRecorder()
{
    SetCurrentFolder(Folder("Reelwick"));
    // A console program: in a terminal window of its own, as Windows gives
    // it a console of its own.
    const fs::path program = Folder("Reelwick") / "ReelwickRecorder.exe";
    switch (platform::StartInConsoleWindow(program.string(), std::string(), {})) {
    case platform::ConsoleStartResult::Started:
        break;
    case platform::ConsoleStartResult::ProgramNotFound:
        seams_.showMessage(program.filename().string() + " not found!");
        break;
    case platform::ConsoleStartResult::NoTerminal:
        seams_.showMessage(platform::NoTerminalMessage(program.filename().string()));
        break;
    }
}

void ToolStarts::StartViewer()
{
    const std::optional<fs::path> chosen = seams_.chooseDemo();
    if (!chosen)
        return;
    // A failed copy is not reported: the viewer shows whatever demo it has.
    CopyDemo(*chosen, Folder("Reelwick") / kDemoName);
    SetCurrentFolder(Folder("Reelwick"));
    Start(Folder("Reelwick") / "ReelwickPlayer.exe", (Folder("Reelwick") / "").string(), {});
}

void ToolStarts::StartMonitor()
{
    // The folder changes before the look-up, also when the monitor runs.
    SetCurrentFolder(Folder("Pingrove"));
    if (BringToFrontIfRunning(kMonitorCaption))
        return;
    const fs::path program = Folder("Pingrove") / "Pingrove.exe";
    Start(program, program.string(), {});
}

void ToolStarts::StartDirectIp()
{
    SetCurrentFolder(appDir_);
    if (ReadSetting(appDir_, "Tamberlo", "", kTamberloBufferSize) != "OK") {
        // The readme once per settings file, also when the tool already
        // runs; a failed start of the editor is not reported. A missing
        // readme shows nothing: no editor asking to create it (and no Wine
        // booting a prefix for that editor).
        const fs::path readme = Folder("Tamberlo") / "Readme.txt";
        std::error_code error;
        if (fs::is_regular_file(readme, error))
            platform::StartProcess(platform::StartMode::Wait, "notepad.exe", std::string(), { readme.string() });
        WriteSetting(appDir_, "Tamberlo", "OK");
    }
    if (BringToFrontIfRunning(platform::settings::Get("TamberloWindowTitle")))
        return;
    const fs::path program = Folder("Tamberlo") / "Tamberlo.exe";
    Start(program, program.string(), {});
}

void ToolStarts::StartGame()
{
    // The game inherits whichever folder is current: the launcher's after
    // start-up, else the folder of the tool started last.
    if (gameDir_.empty() && !FindsBareProgram("Fifa07.exe")) {
        seams_.showMessage("Fifa07.exe not found!");
        return;
    }
    const fs::path program = gameDir_.empty() ? fs::path("Fifa07.exe") : GameFile(gameDir_, "Fifa07.exe");
    // Named "Fifa07.exe" in the message also when the file on disk is
    // written in other letter cases.
    Start(program, (appDir_ / "Fifa07.exe").string(), {}, "Fifa07.exe");
}

bool CopyDemo(const fs::path& chosen, const fs::path& target)
{
    std::error_code error;
    fs::path temporary = target;
    temporary += ".copy-" + std::to_string(::getpid());
    if (!fs::copy_file(chosen, temporary, fs::copy_options::overwrite_existing, error)) {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

void SetCurrentFolder(const fs::path& folder)
{
    std::error_code error;
    fs::current_path(folder, error);
}

} // namespace launcher
