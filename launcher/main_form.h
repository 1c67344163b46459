#pragma once

#include "launcher/switches.h"
#include "launcher/tool_starts.h"
#include "platform/http_client.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace launcher {

class TNews;

// The caption of the main window and the name of the single-instance lock: a
// second launcher finds the first one's window by it.
inline constexpr const char* kLauncherCaption = "Fifa 07 Harbinet";

// The launcher's main window: six buttons, the main menu and the tray icon
// with its popup, each item running one handler.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // appDir empty: the folder of the running executable.
    explicit TMainForm(const std::filesystem::path& appDir = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The launcher's folder; every tool folder and data file lies below it.
    std::filesystem::path AppDir;
    // The game's install folder as a local folder; empty when unknown, so
    // paths built on it are the bare file names.
    std::filesystem::path GameDir;

    // The news window, shown by FormShow unless "News" is "off"; set by the
    // program entry once the window exists.
    TNews* News = nullptr;
    // The HTTP client of the IP lookup and the update check.
    platform::HttpClient IdHTTP1;

    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    QMenu* file = nullptr;
    QAction* launch = nullptr;
    QMenu* Quaylet1 = nullptr;
    QAction* N111 = nullptr;
    QAction* N151 = nullptr;
    QMenu* Player = nullptr;
    QAction* Recorder1 = nullptr;
    QAction* Player1 = nullptr;
    QAction* PingrovebyArdel1 = nullptr;
    QAction* TamberlobyColm1 = nullptr;
    QAction* exit = nullptr;
    QMenu* tools = nullptr;
    QMenu* FrameRatePatch1 = nullptr;
    QAction* Install1 = nullptr;
    QAction* Uninstall1 = nullptr;
    QMenu* language5 = nullptr;
    QMenu* backup = nullptr;
    QAction* create = nullptr;
    QAction* restore = nullptr;
    QMenu* FifaSuperstart1 = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QMenu* News1 = nullptr;
    QAction* Off2 = nullptr;
    QAction* deutsch1 = nullptr;
    QAction* english1 = nullptr;
    QMenu* help = nullptr;
    QAction* CheckforUpdate1 = nullptr;
    QAction* about = nullptr;
    QAction* joinVennickonQuakenet1 = nullptr;
    QMenu* usefullinks1 = nullptr;
    QAction* Varlo1 = nullptr;
    QAction* ControllerSite1 = nullptr;
    QAction* NewsSite1 = nullptr;
    QAction* NewsSite2 = nullptr;
    QAction* HostSite1 = nullptr;
    QAction* Vennick2 = nullptr;

    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Show1 = nullptr;
    QAction* Vennick1 = nullptr;
    QMenu* Fifa1 = nullptr;
    QAction* Original1 = nullptr;
    QAction* WorldClass1 = nullptr;
    QMenu* ReelwickPlayer1 = nullptr;
    QAction* Recorder2 = nullptr;
    QAction* Player2 = nullptr;
    QAction* TamberlobyColmery1 = nullptr;
    QAction* Lag1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Exit1 = nullptr;

    // The command-line switch: the first argument only.
    void FormCreate(const std::vector<std::string>& arguments);

    // True while the window lives only in the tray (minimised, no taskbar
    // button).
    bool HiddenInTray() const { return hiddenInTray_; }

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    void launchClick();
    void N111Click();
    void N151Click();
    void Recorder1Click();
    void Player1Click();
    void PingrovebyArdel1Click();
    void TamberlobyColm1Click();
    void exitClick();

    void Install1Click();
    void Uninstall1Click();
    void germanClick();
    void englishClick();
    void frenchClick();
    void italianClick();
    void portugeseClick();
    void mexicanClick();
    void spanishClick();
    void koreanClick();
    void hungarianClick();
    void swedishClick();
    void dutchClick();
    void danishClick();
    void greekClick();
    void chineseClick();
    void norwegianClick();
    void polishClick();
    void japaneseClick();
    void thaiClick();
    void createClick();
    void restoreClick();
    void On1Click();
    void Off1Click();
    void Off2Click();
    void deutsch1Click();
    void english1Click();

    void CheckforUpdate1Click();
    void aboutClick();
    void joinVennickonQuakenet1Click();
    void Varlo1Click();
    void ControllerSite1Click();
    void NewsSite1Click();
    void NewsSite2Click();
    void HostSite1Click();
    void Vennick2Click();

    void Show1Click();
    void Vennick1Click();
    void Original1Click();
    void WorldClass1Click();
    void Recorder2Click();
    void Player2Click();
    void TamberlobyColmery1Click();
    void Lag1Click();
    void About1Click();
    void Exit1Click();

    // A left double-click on the tray icon: the window comes back and
    // becomes the foreground window.
    void RestoreFromTray();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildComponents();
    void BuildMainMenu();
    void BuildTray();
    void FormShow();
    void FormClose();
    void WriteLanguage(const std::string& value);
    void RunSwitch(LauncherSwitch which);

    std::unique_ptr<ToolStarts> starts_;
    bool shownOnce_ = false;
    bool hiddenInTray_ = false;
};

// Runs a handler as the launcher's event handlers run: an exception that
// escapes is shown in an error box and the launcher goes on.
void RunGuarded(QWidget* owner, const std::function<void()>& handler);

} // namespace launcher
