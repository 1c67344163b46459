#pragma once

#include "platform/wine_bridge.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace launcher {

// Captions by which the launcher finds a tool that already runs.
inline constexpr const char* kPanelCaption = "Vennick GUI by Tarrow";
inline constexpr const char* kMonitorCaption = "Pingrove - Version: 1.8 - International";

// Every start of a tool or of the game: the current folder each one sets,
// the program, its argv[0] and its one switch, the look-up of a window that
// is brought to the front instead, and the " not found!" message when the
// program is not there (a message naming Wine or its bridge when those keep
// a Windows program that is there from starting). Each start leaves the
// current folder where the launcher has always left it, since the game
// inherits it.
class ToolStarts {
public:
    struct Seams {
        // A plain message box.
        std::function<void(const std::string&)> showMessage;
        // The open dialog for demo files; none when cancelled.
        std::function<std::optional<std::filesystem::path>()> chooseDemo;
        // Hands a start through the Wine bridge to the window's event loop,
        // which gives its answer (the process id, or -1) once the bridge has
        // ended. Without it the answer is waited for at once.
        std::function<void(platform::wine::PendingStart, std::function<void(int)>)> awaitStart;
    };

    // The folders are the main window's own, read at each start.
    ToolStarts(const std::filesystem::path& appDir, const std::filesystem::path& gameDir, Seams seams);

    void StartPanel(); // launchClick
    void StartPatcher111(); // N111Click
    void StartPatcher152(); // N151Click
    void StartRecorder(); // Recorder1Click
    void StartViewer(); // Player1Click
    void StartMonitor(); // PingrovebyArdel1Click
    void StartDirectIp(); // TamberlobyColm1Click
    void StartGame(); // Button6Click

    // The demo file's name in the viewer's folder.
    static constexpr const char* kDemoName = "Match.f07d";

private:
    // Starts without waiting; the message names the file (or `name`, when
    // given) when the program is not there.
    void Start(const std::filesystem::path& program, const std::string& argv0,
        const std::vector<std::string>& arguments, const std::string& name = std::string());
    bool BringToFrontIfRunning(const std::string& caption);
    std::filesystem::path Folder(const char* name) const;

    const std::filesystem::path& appDir_;
    const std::filesystem::path& gameDir_;
    Seams seams_;
};

// Copies the demo over the viewer's "Match.f07d" through a temporary file
// and a rename, so picking that very file leaves it whole. False when the
// copy failed (the target is then unchanged).
bool CopyDemo(const std::filesystem::path& chosen, const std::filesystem::path& target);

// Sets the current folder; a missing folder leaves it unchanged.
void SetCurrentFolder(const std::filesystem::path& folder);

} // namespace launcher
