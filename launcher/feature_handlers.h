#pragma once

// What the main window's handlers call for the game files, the update check,
// the IP button, the links, the News menu and the About box. Each function is
// the whole handler: it asks, acts and shows its messages with `owner` as the
// owner window.

#include "launcher/links.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {
class HttpClient;
}

namespace launcher::features {

// The 18 language items (value from kLanguageItems), then the restart notice
// or what failed.
void WriteLanguage(QWidget* owner, const std::filesystem::path& gameDir, std::string_view value);

// On1Click / Off1Click: no message unless a write failed.
void SuperstartOn(QWidget* owner, const std::filesystem::path& gameDir);
void SuperstartOff(QWidget* owner, const std::filesystem::path& gameDir);

// Install1Click / Uninstall1Click.
void InstallFrameRatePatch(QWidget* owner, const std::filesystem::path& appDir, const std::filesystem::path& gameDir);
void UninstallFrameRatePatch(QWidget* owner, const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

// createClick / restoreClick: "Create backup?" / "Restore backup?" first (OK,
// Cancel, question icon); only OK goes on.
void CreateBackup(QWidget* owner, const std::filesystem::path& appDir, const std::filesystem::path& gameDir);
void RestoreBackup(QWidget* owner, const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

// CheckforUpdate1Click with the main window's HTTP client. Once the version
// file has arrived, `rereadProgramVersion` reads the launcher's own version
// again, stores it in ProgramVersion and returns it.
void CheckForUpdate(
    QWidget* owner, platform::HttpClient& client, const std::function<std::string()>& rereadProgramVersion);

// Button3Click (button "IP", switch "-IP"): the external IP onto the clipboard
// and into a message (a line's worth of it, see ip_message.h); on failure the
// error box with the client's message.
void ShowExternalIP(QWidget* owner, platform::HttpClient& client);

// aboutClick / About1Click: a new About box, modal, destroyed when closed.
void ShowAboutBox(QWidget* owner, const std::string& programVersion);

// The News menu, with the news window (TNews; may be null). Each makes
// `appDir` the current folder and writes "News" of its "Harbinet.ini".
// Off2Click: centres the main window, closes the news window, writes "off".
void NewsOff(QWidget* mainWindow, QWidget* news, const std::filesystem::path& appDir);
// deutsch1Click ("de") / english1Click ("en"): moves the main window to
// 104, 220, writes the language, shows the news window.
void NewsInLanguage(QWidget* mainWindow, QWidget* news, const std::filesystem::path& appDir, std::string_view language);

} // namespace launcher::features
