/*
 * Implements the launcher's main window: the startup switch, the first show, closing, hiding to
 * the tray, and the menu, button and tray handlers. Most handlers forward to a few actions, which
 * call starts_, the feature handlers (given AppDir and GameDir), or OpenLink. Each action runs
 * inside RunGuarded, so a thrown exception becomes an error box rather than ending the launcher.
 */
#include "launcher/main_form.h"

#include "launcher/artwork.h"
#include "launcher/feature_handlers.h"
#include "launcher/file_version_info.h"
#include "launcher/game_dir.h"
#include "launcher/game_language.h"
#include "launcher/harbinet_ini.h"
#include "launcher/links.h"
#include "launcher/news_page.h"
#include "launcher/news_window.h"
#include "platform/executable_path.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <exception>
#include <system_error>

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Looks up a value in kLanguageItems by object name; a name that is not there gives an empty
// string.
std::string LanguageValue(std::string_view name)
{
    for (const LanguageItem& item : kLanguageItems) {
        if (item.name == name)
            return std::string(item.value);
    }
    return {};
}

} // namespace

// A std::exception from the handler becomes a modal error box titled with the application name,
// and the launcher keeps running.
void RunGuarded(QWidget* owner, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        platform::forms::ShowBox(owner,
            { QApplication::applicationName().toStdString(), error.what(), platform::forms::BoxIcon::Error,
                platform::forms::BoxButtons::Ok });
    }
}

// main calls this before the window is shown. Only the first argument is matched, so no arguments
// or an unknown switch does nothing and the launcher opens normally.
void TMainForm::FormCreate(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;
    if (const std::optional<LauncherSwitch> which = MatchSwitch(arguments.front()))
        RunGuarded(this, [&] { RunSwitch(*which); });
}

void TMainForm::RunSwitch(LauncherSwitch which)
{
    // Each switch runs the same action as its menu item; for example, IP runs Button3Click's
    // external-IP lookup.
    switch (which) {
    case LauncherSwitch::Vennick:
        launchClick();
        break;
    case LauncherSwitch::Quaylet11:
        N111Click();
        break;
    case LauncherSwitch::Quaylet15:
        N151Click();
        break;
    case LauncherSwitch::ReelwickRecorder:
        Recorder1Click();
        break;
    case LauncherSwitch::Pingrove:
        PingrovebyArdel1Click();
        break;
    case LauncherSwitch::IP:
        Button3Click();
        break;
    case LauncherSwitch::DirectIP:
        TamberlobyColm1Click();
        break;
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Coming back from the tray is no new show of the form.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // FormShow runs once, and a failure in it shows a box rather than escaping the show event.
    RunGuarded(this, [this] { FormShow(); });
}

void TMainForm::FormShow()
{
    SetCurrentFolder(AppDir);
    // The news window opens unless the setting reads exactly "off", so a missing file or key shows
    // it. News stays null until main sets it, which happens before show().
    if (ReadSetting(AppDir, "News", "", kNewsBufferSize) != "off" && News)
        News->show();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // close() from the menu or the tray also comes through here, so each way of exiting runs
    // FormClose.
    FormClose();
    event->accept();
    // Closing the main window ends the launcher, whatever else is open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMainForm::FormClose()
{
    SetCurrentFolder(AppDir);
    DeleteNewsPage(AppDir);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimised, the launcher lives only in the tray: no taskbar button.
    if (isMinimized() && TrayIcon1 && TrayIcon1->isVisible() && !hiddenInTray_) {
        // Setting the flag at once means repeated state changes while minimised queue only one
        // hide.
        hiddenInTray_ = true;
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, so a restore in between cancels the hide.
            if (hiddenInTray_)
                hide();
        });
    }
}

void TMainForm::RestoreFromTray()
{
    // Cleared first so that a pending deferred hide does nothing.
    hiddenInTray_ = false;
    showNormal();
    raise();
    activateWindow();
}

// The tool and game starts.
void TMainForm::launchClick()
{
    starts_->StartPanel();
}
void TMainForm::N111Click()
{
    starts_->StartPatcher111();
}
void TMainForm::N151Click()
{
    starts_->StartPatcher152();
}
void TMainForm::Recorder1Click()
{
    starts_->StartRecorder();
}
void TMainForm::Player1Click()
{
    starts_->StartViewer();
}
void TMainForm::PingrovebyArdel1Click()
{
    starts_->StartMonitor();
}
void TMainForm::TamberlobyColm1Click()
{
    starts_->StartDirectIp();
}
void TMainForm::Button6Click()
{
    starts_->StartGame();
}
void TMainForm::exitClick()
{
    close();
}

// Buttons and tray items that do what a menu item does.
void TMainForm::Button1Click()
{
    PingrovebyArdel1Click();
}
void TMainForm::Button2Click()
{
    N151Click();
}
void TMainForm::Button4Click()
{
    Recorder1Click();
}
void TMainForm::Button5Click()
{
    launchClick();
}
void TMainForm::Show1Click()
{
    RestoreFromTray();
}
void TMainForm::Vennick1Click()
{
    launchClick();
}
void TMainForm::Original1Click()
{
    N111Click();
}
void TMainForm::WorldClass1Click()
{
    N151Click();
}
void TMainForm::Recorder2Click()
{
    Recorder1Click();
}
void TMainForm::Player2Click()
{
    Player1Click();
}
void TMainForm::TamberlobyColmery1Click()
{
    TamberlobyColm1Click();
}
void TMainForm::Lag1Click()
{
    PingrovebyArdel1Click();
}
void TMainForm::About1Click()
{
    aboutClick();
}
void TMainForm::Exit1Click()
{
    close();
}

// The game's language.
void TMainForm::germanClick()
{
    // Each item passes its own object name, which must match kLanguageItems; the value written
    // keeps its leading blank, as in " ger".
    WriteLanguage(LanguageValue("german"));
}
void TMainForm::englishClick()
{
    WriteLanguage(LanguageValue("english"));
}
void TMainForm::frenchClick()
{
    WriteLanguage(LanguageValue("french"));
}
void TMainForm::italianClick()
{
    WriteLanguage(LanguageValue("italian"));
}
void TMainForm::portugeseClick()
{
    WriteLanguage(LanguageValue("portugese"));
}
void TMainForm::mexicanClick()
{
    WriteLanguage(LanguageValue("mexican"));
}
void TMainForm::spanishClick()
{
    WriteLanguage(LanguageValue("spanish"));
}
void TMainForm::koreanClick()
{
    WriteLanguage(LanguageValue("korean"));
}
void TMainForm::hungarianClick()
{
    WriteLanguage(LanguageValue("hungarian"));
}
void TMainForm::swedishClick()
{
    WriteLanguage(LanguageValue("swedish"));
}
void TMainForm::dutchClick()
{
    WriteLanguage(LanguageValue("dutch"));
}
void TMainForm::danishClick()
{
    WriteLanguage(LanguageValue("danish"));
}
void TMainForm::greekClick()
{
    WriteLanguage(LanguageValue("greek"));
}
void TMainForm::chineseClick()
{
    WriteLanguage(LanguageValue("chinese"));
}
void TMainForm::norwegianClick()
{
    WriteLanguage(LanguageValue("norwegian"));
}
void TMainForm::polishClick()
{
    WriteLanguage(LanguageValue("polish"));
}
void TMainForm::japaneseClick()
{
    WriteLanguage(LanguageValue("japanese"));
}
void TMainForm::thaiClick()
{
    WriteLanguage(LanguageValue("thai"));
}

// Handlers whose work lives in the game-file, network, news and About units.
void TMainForm::WriteLanguage(const std::string& value)
{
    // GameDir may be empty when the install folder is unknown; the write then goes to locale.ini
    // in the Windows folder.
    features::WriteLanguage(this, GameDir, value);
}
void TMainForm::On1Click()
{
    features::SuperstartOn(this, GameDir);
}
void TMainForm::Off1Click()
{
    features::SuperstartOff(this, GameDir);
}
void TMainForm::Install1Click()
{
    features::InstallFrameRatePatch(this, AppDir, GameDir);
}
void TMainForm::Uninstall1Click()
{
    features::UninstallFrameRatePatch(this, AppDir, GameDir);
}
void TMainForm::createClick()
{
    features::CreateBackup(this, AppDir, GameDir);
}
void TMainForm::restoreClick()
{
    features::RestoreBackup(this, AppDir, GameDir);
}
void TMainForm::Off2Click()
{
    features::NewsOff(this, News, AppDir);
}
void TMainForm::deutsch1Click()
{
    features::NewsInLanguage(this, News, AppDir, "de");
}
void TMainForm::english1Click()
{
    features::NewsInLanguage(this, News, AppDir, "en");
}
void TMainForm::Button3Click()
{
    features::ShowExternalIP(this, IdHTTP1);
}
void TMainForm::CheckforUpdate1Click()
{
    // The check gets a function rather than a version. The function re-reads the executable's own
    // file version and stores it in ProgramVersion, so a later aboutClick shows the new value.
    features::CheckForUpdate(this, IdHTTP1, [] {
        ProgramVersion = ReadOwnFileVersion();
        return ProgramVersion;
    });
}
void TMainForm::aboutClick()
{
    features::ShowAboutBox(this, ProgramVersion);
}
void TMainForm::joinVennickonQuakenet1Click()
{
    // OpenLink ignores whether the shell managed to open the address.
    OpenLink(Link::IrcChannel);
}
void TMainForm::Varlo1Click()
{
    OpenLink(Link::League);
}
void TMainForm::ControllerSite1Click()
{
    OpenLink(Link::ControllerSite);
}
void TMainForm::NewsSite1Click()
{
    OpenLink(Link::NewsSite1);
}
void TMainForm::NewsSite2Click()
{
    OpenLink(Link::NewsSite2);
}
void TMainForm::HostSite1Click()
{
    OpenLink(Link::HostSite);
}
void TMainForm::Vennick2Click()
{
    OpenLink(Link::BotHomePage);
}

} // namespace launcher
