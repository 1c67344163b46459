/*
 * Each handler wraps one launcher operation and turns its outcome into message boxes owned by
 * `owner`. The game-file actions return a GameFileResult that ShowResult reports; the backups ask
 * first, and only OK goes on. The update check and the IP lookup use the caller's HTTP client. The
 * About box lives on the stack while Form4 points at it. The News handlers switch to the
 * application folder before writing the news language.
 */
#include "launcher/feature_handlers.h"

#include "common/external_ip.h"
#include "launcher/about_box.h"
#include "launcher/frame_rate.h"
#include "launcher/game_backup.h"
#include "launcher/game_language.h"
#include "launcher/ip_message.h"
#include "launcher/news_page.h"
#include "launcher/news_window.h"
#include "launcher/update_check.h"
#include "platform/forms/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <system_error>

namespace launcher::features {
namespace {

namespace fs = std::filesystem;
using platform::forms::BoxAnswer;
using platform::forms::BoxButtons;
using platform::forms::BoxIcon;

// The action's own message when it worked, the failure with the error icon
// otherwise; nothing when there is nothing to say.
void ShowResult(QWidget* owner, const GameFileResult& result)
{
    // An empty message stays silent even when the action failed, which is how the superstart
    // writes report nothing on success.
    if (result.message.empty())
        return;
    if (result.succeeded)
        platform::forms::ShowMessage(owner, result.message);
    else
        platform::forms::ShowBox(
            owner, { QApplication::applicationName().toStdString(), result.message, BoxIcon::Error, BoxButtons::Ok });
}

bool ConfirmBackup(QWidget* owner, const char* question)
{
    // Cancel or closing the box counts as a no.
    return platform::forms::ShowBox(owner, { "Backup", question, BoxIcon::Question, BoxButtons::OkCancel })
        == BoxAnswer::Ok;
}

void EnterAppDir(const fs::path& appDir)
{
    // The overload with error_code does not throw; a failure is ignored and the write that follows
    // still uses appDir as given.
    std::error_code ignored;
    fs::current_path(appDir, ignored);
}

} // namespace

void WriteLanguage(QWidget* owner, const fs::path& gameDir, std::string_view value)
{
    ShowResult(owner, launcher::WriteLanguage(gameDir, value));
}

void SuperstartOn(QWidget* owner, const fs::path& gameDir)
{
    ShowResult(owner, WriteSuperstart(gameDir, Superstart::On));
}

void SuperstartOff(QWidget* owner, const fs::path& gameDir)
{
    ShowResult(owner, WriteSuperstart(gameDir, Superstart::Off));
}

void InstallFrameRatePatch(QWidget* owner, const fs::path& appDir, const fs::path& gameDir)
{
    ShowResult(owner, launcher::InstallFrameRatePatch(appDir, gameDir));
}

void UninstallFrameRatePatch(QWidget* owner, const fs::path& appDir, const fs::path& gameDir)
{
    ShowResult(owner, launcher::UninstallFrameRatePatch(appDir, gameDir));
}

void CreateBackup(QWidget* owner, const fs::path& appDir, const fs::path& gameDir)
{
    if (ConfirmBackup(owner, "Create backup?"))
        ShowResult(owner, launcher::CreateBackup(appDir, gameDir));
}

void RestoreBackup(QWidget* owner, const fs::path& appDir, const fs::path& gameDir)
{
    if (ConfirmBackup(owner, "Restore backup?"))
        ShowResult(owner, launcher::RestoreBackup(appDir, gameDir));
}

void CheckForUpdate(
    QWidget* owner, platform::HttpClient& client, const std::function<std::string()>& rereadProgramVersion)
{
    const ServerVersion server = FetchServerVersion(client);
    // Without the server's version nothing is compared and the program version is not reread.
    if (!server.fetched) {
        platform::forms::ShowMessage(owner, "unable to check for updates");
        return;
    }
    // The program version is reread only after the server has answered, so ProgramVersion is
    // refreshed by each successful fetch.
    if (IsSameVersion(server.text, rereadProgramVersion())) {
        platform::forms::ShowMessage(owner, "No Updates available");
        return;
    }
    // Only OK opens the home page; Cancel ends the check quietly.
    if (platform::forms::ShowBox(
            owner, { "Update available!", UpdateQuestion(), BoxIcon::Question, BoxButtons::OkCancel })
        == BoxAnswer::Ok)
        OpenLink(Link::BotHomePage);
}

void ShowExternalIP(QWidget* owner, platform::HttpClient& client)
{
    const common::ExternalIpLookup lookup = common::LookupExternalIP(client);
    // With no IP the error box shows the lookup's own message and the clipboard is left untouched.
    if (!lookup.ip) {
        platform::forms::ShowBox(
            owner, { QApplication::applicationName().toStdString(), lookup.error, BoxIcon::Error, BoxButtons::Ok });
        return;
    }
    // The clipboard is set before the message, so the address is already there while the box is
    // open.
    QApplication::clipboard()->setText(QString::fromStdString(*lookup.ip));
    platform::forms::ShowMessage(owner, IpMessageText(*lookup.ip));
}

void ShowAboutBox(QWidget* owner, const std::string& programVersion)
{
    // The box lives on this stack frame, so Form4 must be cleared before the function returns and
    // the box is destroyed.
    TForm4 box(owner, programVersion);
    Form4 = &box;
    box.exec();
    Form4 = nullptr;
}

void NewsOff(QWidget* mainWindow, QWidget* news, const fs::path& appDir)
{
    // The main window is centred before the news window is closed.
    CentreOnDesktop(mainWindow);
    if (news != nullptr)
        news->close();
    EnterAppDir(appDir);
    WriteNewsLanguage(appDir, "off");
}

void NewsInLanguage(QWidget* mainWindow, QWidget* news, const fs::path& appDir, std::string_view language)
{
    if (mainWindow != nullptr)
        mainWindow->move(kMainWindowLeft, kMainWindowTop);
    EnterAppDir(appDir);
    WriteNewsLanguage(appDir, language);
    // Shown only after the language is written.
    if (news != nullptr)
        news->show();
}

} // namespace launcher::features
