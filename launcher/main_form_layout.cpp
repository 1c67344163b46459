/*
 * Builds the launcher's main window when it is constructed: a fixed-size client area with a
 * background picture and six buttons, a menu bar of four menus, the tray popup menu and the tray
 * icon. Every button and every connected menu item runs its TMainForm handler inside RunGuarded,
 * so an exception from a handler is shown and the window goes on. The constructor calls the
 * builders in a set order, because the tray icon takes the popup menu that the menu builder
 * creates. Only after that does it set AppDir and GameDir and make the ToolStarts object from
 * them.
 */
#include "launcher/main_form.h"

#include "launcher/artwork.h"
#include "launcher/file_version_info.h"
#include "launcher/game_dir.h"
#include "launcher/game_language.h"
#include "launcher/news_window.h"
#include "platform/executable_path.h"
#include "platform/forms/bridge_answer.h"
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>

// The main window's components, menus and tray icon: made once, in the order
// of the form.
namespace launcher {
namespace {

namespace fs = std::filesystem;

// The client area's size in pixels. The window adds the menu bar's height to it and keeps the
// result as its fixed size.
constexpr int kClientWidth = 417;
constexpr int kClientHeight = 279;

// One button's object name, caption and place in the client area. Every button is 25 pixels high.
struct ButtonLayout {
    const char* name;
    const char* caption;
    int left;
    int top;
    int width;
};

// Listed in the order Button1 to Button6. BuildComponents stores the i-th entry's button in the
// i-th of those fields, so reordering the rows changes which field, and so which handler, a button
// gets.
constexpr ButtonLayout kButtons[] = {
    { "Button1", "Pingrove", 32, 24, 75 },
    { "Button2", "Quaylet 1.52", 32, 72, 75 },
    { "Button3", "IP", 168, 24, 75 },
    { "Button4", "Reelwick Rec", 304, 24, 75 },
    { "Button5", "Vennick", 304, 72, 75 },
    { "Button6", "Fifa 07", 168, 72, 73 },
};

// Adds a named submenu below `into`. The top-level menus hang on the menu bar instead, so the
// topMenu lambda in BuildMainMenu makes those.
QMenu* SubMenu(QMenu* into, const char* name, const char* caption)
{
    QMenu* menu = into->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// The title bar gets a system menu, a minimise button and a close button but no maximise button,
// which fits the fixed size set below.
TMainForm::TMainForm(const fs::path& appDir, QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("MainForm");
    setWindowTitle(kLauncherCaption);
    // The application's icon: every window's, the tray's and the About
    // box's picture.
    QApplication::setWindowIcon(ApplicationIcon());
    setWindowIcon(ApplicationIcon());
    // The form's font passes to the menus and child widgets unless they set their own, as the
    // buttons do.
    QFont formFont("MS Sans Serif");
    formFont.setPointSize(8);
    setFont(formFont);
    QPalette skyBlue = palette();
    skyBlue.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    setPalette(skyBlue);
    // BuildMainMenu must run before setFixedSize, so that the menu bar's size hint gives its real
    // height once its menus are filled.
    BuildComponents();
    BuildMainMenu();
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Beside the news window, as designed.
    move(kMainWindowLeft, kMainWindowTop);

    // BuildTray needs PopupMenu1, which BuildMainMenu creates; called earlier, it would give the
    // icon a null context menu.
    BuildTray();
    AppDir = appDir.empty() ? platform::ExecutableFolder() : appDir;
    GameDir = FindGameDir();
    ProgramVersion = ReadOwnFileVersion();

    // AppDir and GameDir are set before this point because ToolStarts receives both when it is
    // constructed. The seams let it reach the user through this window: a message box, an open
    // dialog filtered to .f07d files, and a wait on a pending start whose callback gets an int.
    starts_ = std::make_unique<ToolStarts>(AppDir, GameDir,
        ToolStarts::Seams {
            [this](const std::string& text) { platform::forms::ShowMessage(this, text); },
            [this] {
                return platform::forms::ChooseFileToOpen(
                    this, { std::string(), std::string(), "Reelwick Files(*.f07d)", ".f07d" });
            },
            [this](platform::wine::PendingStart start, std::function<void(int)> done) {
                platform::forms::WhenAnswered(this, std::move(start), std::move(done));
            },
        });
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildComponents()
{
    // The client widget carries the fixed size, so the window's layout can neither stretch the
    // background nor move the buttons.
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // Created before the buttons: a later sibling widget is drawn above an earlier one, so the
    // picture stays behind them.
    Image1 = new QLabel(client);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Image1->setPixmap(DrawBackground(QSize(kClientWidth, kClientHeight)));

    QFont buttonFont("Comic Sans MS");
    buttonFont.setPixelSize(16);
    // Addresses of the button fields, in the order of kButtons, so the loop can fill each field.
    QPushButton** buttons[] = { &Button1, &Button2, &Button3, &Button4, &Button5, &Button6 };
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonLayout& layout = kButtons[i];
        auto* button = new QPushButton(layout.caption, client);
        button->setObjectName(layout.name);
        button->setGeometry(layout.left, layout.top, layout.width, 25);
        button->setFont(buttonFont);
        platform::forms::FitCaption(button);
        // The buttons take no keyboard focus, so a click leaves no focus frame on them.
        button->setFocusPolicy(Qt::NoFocus);
        *buttons[i] = button;
    }
    // Turns a member function pointer into a slot that runs that member inside RunGuarded. The
    // handler is captured by value, so each connection keeps its own.
    auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] { RunGuarded(this, [&] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TMainForm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TMainForm::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(&TMainForm::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&TMainForm::Button4Click));
    connect(Button5, &QPushButton::clicked, this, guarded(&TMainForm::Button5Click));
    connect(Button6, &QPushButton::clicked, this, guarded(&TMainForm::Button6Click));
}

void TMainForm::BuildMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    // Adds a named action. A null handler leaves the action unconnected. Any other handler runs
    // inside RunGuarded, as the buttons' handlers do.
    auto item = [this](QMenu* menu, const char* name, const char* caption, void (TMainForm::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (handler)
            connect(
                action, &QAction::triggered, this, [this, handler] { RunGuarded(this, [&] { (this->*handler)(); }); });
        return action;
    };
    auto topMenu = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };

    file = topMenu("file", "File");
    launch = item(file, "launch", "Launch Vennick", &TMainForm::launchClick);
    Quaylet1 = SubMenu(file, "Quaylet1", "Quaylet");
    N111 = item(Quaylet1, "N111", "1.11", &TMainForm::N111Click);
    N151 = item(Quaylet1, "N151", "1.52", &TMainForm::N151Click);
    Player = SubMenu(file, "Player", "Reelwick");
    Recorder1 = item(Player, "Recorder1", "Recorder", &TMainForm::Recorder1Click);
    Player1 = item(Player, "Player1", "Player", &TMainForm::Player1Click);
    PingrovebyArdel1 = item(file, "PingrovebyArdel1", "Pingrove by Ardel", &TMainForm::PingrovebyArdel1Click);
    TamberlobyColm1 = item(file, "TamberlobyColm1", "Tamberlo by Colmery", &TMainForm::TamberlobyColm1Click);
    exit = item(file, "exit", "Exit", &TMainForm::exitClick);

    tools = topMenu("tools", "Tools");
    FrameRatePatch1 = SubMenu(tools, "FrameRatePatch1", "Frame Rate Patch");
    Install1 = item(FrameRatePatch1, "Install1", "Install", &TMainForm::Install1Click);
    Uninstall1 = item(FrameRatePatch1, "Uninstall1", "Uninstall", &TMainForm::Uninstall1Click);
    language5 = SubMenu(tools, "language5", "Fifa Menu Language");
    // One handler for each entry of kLanguageItems, in the same order: the item made from entry i
    // calls languageHandlers[i].
    void (TMainForm::*const languageHandlers[])() = {
        &TMainForm::germanClick,
        &TMainForm::englishClick,
        &TMainForm::frenchClick,
        &TMainForm::italianClick,
        &TMainForm::portugeseClick,
        &TMainForm::mexicanClick,
        &TMainForm::spanishClick,
        &TMainForm::koreanClick,
        &TMainForm::hungarianClick,
        &TMainForm::swedishClick,
        &TMainForm::dutchClick,
        &TMainForm::danishClick,
        &TMainForm::greekClick,
        &TMainForm::chineseClick,
        &TMainForm::norwegianClick,
        &TMainForm::polishClick,
        &TMainForm::japaneseClick,
        &TMainForm::thaiClick,
    };
    // Checks only that the two lists have the same length; their order is not checked.
    static_assert(std::size(languageHandlers) == kLanguageItems.size());
    for (std::size_t i = 0; i < kLanguageItems.size(); ++i) {
        // The entry's name serves as both object name and caption. These actions are kept in no
        // field, unlike the other menu items.
        const std::string name(kLanguageItems[i].name);
        item(language5, name.c_str(), name.c_str(), languageHandlers[i]);
    }
    backup = SubMenu(tools, "backup", "Backup");
    create = item(backup, "create", "Create", &TMainForm::createClick);
    restore = item(backup, "restore", "Restore", &TMainForm::restoreClick);
    FifaSuperstart1 = SubMenu(tools, "FifaSuperstart1", "Fifa Superstart");
    On1 = item(FifaSuperstart1, "On1", "On", &TMainForm::On1Click);
    Off1 = item(FifaSuperstart1, "Off1", "Off", &TMainForm::Off1Click);
    News1 = SubMenu(tools, "News1", "News");
    Off2 = item(News1, "Off2", "off", &TMainForm::Off2Click);
    deutsch1 = item(News1, "deutsch1", "deutsch", &TMainForm::deutsch1Click);
    english1 = item(News1, "english1", "english", &TMainForm::english1Click);

    help = topMenu("help", "Help");
    CheckforUpdate1 = item(help, "CheckforUpdate1", "Check for Update", &TMainForm::CheckforUpdate1Click);
    about = item(help, "about", "About", &TMainForm::aboutClick);
    joinVennickonQuakenet1
        = item(help, "joinVennickonQuakenet1", "join #Vennick on Quakenet", &TMainForm::joinVennickonQuakenet1Click);

    usefullinks1 = topMenu("usefullinks1", "Links");
    Varlo1 = item(usefullinks1, "Varlo1", "Varlo", &TMainForm::Varlo1Click);
    ControllerSite1 = item(usefullinks1, "ControllerSite1", "Controller Setup", &TMainForm::ControllerSite1Click);
    NewsSite1 = item(usefullinks1, "NewsSite1", "Fifa 07 News", &TMainForm::NewsSite1Click);
    NewsSite2 = item(usefullinks1, "NewsSite2", "Fifa Fan Corner", &TMainForm::NewsSite2Click);
    HostSite1 = item(usefullinks1, "HostSite1", "Harbinet Community", &TMainForm::HostSite1Click);
    Vennick2 = item(usefullinks1, "Vennick2", "Vennick", &TMainForm::Vennick2Click);

    // The tray popup is built here too: its items are the form's own.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Show1 = item(PopupMenu1, "Show1", "Show", &TMainForm::Show1Click);
    Vennick1 = item(PopupMenu1, "Vennick1", "Vennick", &TMainForm::Vennick1Click);
    // The popup repeats some of the File menu's entries, but with its own handlers and captions.
    Fifa1 = SubMenu(PopupMenu1, "Fifa1", "Quaylet");
    Original1 = item(Fifa1, "Original1", "1.1", &TMainForm::Original1Click);
    WorldClass1 = item(Fifa1, "WorldClass1", "1.5", &TMainForm::WorldClass1Click);
    ReelwickPlayer1 = SubMenu(PopupMenu1, "ReelwickPlayer1", "Reelwick");
    Recorder2 = item(ReelwickPlayer1, "Recorder2", "Recorder", &TMainForm::Recorder2Click);
    Player2 = item(ReelwickPlayer1, "Player2", "Player", &TMainForm::Player2Click);
    TamberlobyColmery1
        = item(PopupMenu1, "TamberlobyColmery1", "Tamberlo by Colmery", &TMainForm::TamberlobyColmery1Click);
    Lag1 = item(PopupMenu1, "Lag1", "Pingrove by Ardel", &TMainForm::Lag1Click);
    About1 = item(PopupMenu1, "About1", "About", &TMainForm::About1Click);
    Exit1 = item(PopupMenu1, "Exit1", "Exit", &TMainForm::Exit1Click);
}

void TMainForm::BuildTray()
{
    // Created even when no tray exists, so TrayIcon1 is never null after construction.
    TrayIcon1 = new QSystemTrayIcon(ApplicationIcon(), this);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a double-click restores the window. A right click opens the context menu through
        // the icon itself, and a single click does nothing here.
        if (reason == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });
    // Without a notification area the launcher runs without the icon and
    // minimises as a normal window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon1->show();
}

} // namespace launcher
