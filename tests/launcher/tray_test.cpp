// The tray icon under a real tray host (trayer) on the test's X server.
#include "launcher/main_form.h"
#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/desktop/tray_host.h"
#include "tests/support/process/child_process.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/qt/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace launcher::testing {
namespace {

using namespace std::chrono_literals;

using testsupport::WaitUntil;

class TrayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tray stands at the top left, so the icon is where Qt says.
        trayHost_ = new testsupport::TrayHost({ "--edge", "top", "--widthtype", "request", "--align", "left" });
        testsupport::StartTestApplication("Harbinet07", testsupport::TestDisplay::X);
    }
    static void TearDownTestSuite()
    {
        delete trayHost_;
        trayHost_ = nullptr;
    }

    static testsupport::TrayHost* trayHost_;
    LauncherTree tree_;
};

testsupport::TrayHost* TrayTest::trayHost_ = nullptr;

// The X window of the toolkit's tray icon, a small top-level widget of its
// own; 0 while there is none.
unsigned long IconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (std::string_view(widget->metaObject()->className()) == "QSystemTrayIconSys")
            return static_cast<unsigned long>(widget->winId());
    return 0;
}

// Where a click reaches the icon, once the tray host has taken it in. Asked
// before each click: the host may still move it while it lays itself out.
std::optional<std::pair<int, int>> WaitForIconInTray()
{
    std::optional<std::pair<int, int>> centre;
    WaitUntil(
        [&] {
            const unsigned long window = IconWindow();
            return window && (centre = testsupport::TrayHost::EmbeddedCentre(window)).has_value();
        },
        10s);
    return centre;
}

TEST_F(TrayTest, TheIconLivesInTheTrayAndMinimisingHidesTheWindowUntilADoubleClickOnIt)
{
    ASSERT_TRUE(trayHost_ && trayHost_->started());
    // This suite's own host, not the toolkit's memory of an earlier one.
    ASSERT_TRUE(trayHost_->WaitUntilReady(10s)) << "no tray host";
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10s)) << "no tray host";
    TMainForm form(tree_.appDir());
    ASSERT_TRUE(form.TrayIcon1->isVisible());
    EXPECT_FALSE(form.TrayIcon1->icon().isNull());
    EXPECT_TRUE(form.TrayIcon1->toolTip().isEmpty());
    EXPECT_EQ(form.TrayIcon1->contextMenu(), form.PopupMenu1);
    std::vector<QSystemTrayIcon::ActivationReason> clicks;
    QObject::connect(form.TrayIcon1, &QSystemTrayIcon::activated, &form,
        [&](QSystemTrayIcon::ActivationReason reason) { clicks.push_back(reason); });
    const auto clickIcon = [&](unsigned button, int count) {
        const auto icon = WaitForIconInTray();
        ASSERT_TRUE(icon) << "icon not in the tray";
        clicks.clear();
        FakeClick(icon->first, icon->second, button, count);
    };

    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }, 5s));
    // The host takes the icon in over a few steps, and a click in between
    // goes nowhere. Middle clicks, which the launcher ignores and which never
    // pair with a left click into a double click, show when clicks reach it.
    bool reached = false;
    for (int probe = 0; probe < 10 && !reached; ++probe) {
        clickIcon(2, 1);
        reached = WaitUntil([&] { return !clicks.empty(); }, 2s);
    }
    ASSERT_TRUE(reached) << "clicks do not reach the icon";
    EXPECT_EQ(clicks, std::vector { QSystemTrayIcon::MiddleClick });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.showMinimized();
        ASSERT_TRUE(WaitUntil([&] { return !form.isVisible() && form.HiddenInTray(); }, 5s));
        clickIcon(1, 2);
        EXPECT_TRUE(WaitUntil([&] { return form.isVisible() && !form.isMinimized(); }, 5s))
            << "activations seen: " << ::testing::PrintToString(clicks);
        EXPECT_FALSE(form.HiddenInTray());
    }

    // A single click does not restore it; the right button opens the popup,
    // whose "Show" does.
    form.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return !form.isVisible(); }, 5s));
    clickIcon(1, 1);
    ASSERT_TRUE(WaitUntil([&] { return !clicks.empty(); }, 5s)) << "the click did not reach the icon";
    EXPECT_EQ(clicks, std::vector { QSystemTrayIcon::Trigger });
    EXPECT_FALSE(form.isVisible());
    clickIcon(3, 1);
    ASSERT_TRUE(WaitUntil([&] { return form.PopupMenu1->isVisible(); }, 5s)) << "no popup";
    form.Show1->trigger();
    form.PopupMenu1->hide();
    EXPECT_TRUE(WaitUntil([&] { return form.isVisible(); }, 5s));
}

// A second launcher started while this one holds the lock: it finds this
// window by its caption and ends.
int RunSecondLauncher(const LauncherTree& tree)
{
    const std::filesystem::path program = tree.InstallLauncher();
    testsupport::ChildProcess launcher({ program.string(), "-IP" });
    std::optional<int> exitCode;
    WaitUntil([&] { return (exitCode = launcher.WaitForExit(0ms)).has_value(); }, 60s);
    return exitCode.value_or(-1);
}

TEST_F(TrayTest, ASecondLauncherLeavesALauncherInTheTrayThereAndFocusesAShownOne)
{
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10s)) << "no tray host";
    const auto lock = platform::InstanceLock::TryTake(kLauncherCaption);
    ASSERT_TRUE(std::holds_alternative<platform::InstanceLock>(lock));
    TMainForm form(tree_.appDir());
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }, 5s));
    const auto window = static_cast<platform::WindowHandle>(form.winId());

    form.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return form.HiddenInTray(); }, 5s));
    WaitUntil([&] { return !Viewable(window); }, 5s);
    EXPECT_EQ(RunSecondLauncher(tree_), 0);
    WaitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(Viewable(window)) << "still only in the tray";
    EXPECT_FALSE(form.isVisible());

    form.RestoreFromTray();
    ASSERT_TRUE(WaitUntil([&] { return Viewable(window); }, 5s));
    EXPECT_EQ(RunSecondLauncher(tree_), 0);
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == window; }, 5s));
}

TEST_F(TrayTest, ThePopupHoldsItsItemsInOrder)
{
    TMainForm form(tree_.appDir());
    std::vector<std::string> captions;
    for (QAction* action : form.PopupMenu1->actions())
        captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions,
        (std::vector<std::string> {
            "Show", "Vennick", "Quaylet", "Reelwick", "Tamberlo by Colmery", "Pingrove by Ardel", "About", "Exit" }));
    std::vector<std::string> patcher;
    for (QAction* action : form.Fifa1->actions())
        patcher.push_back(action->text().toStdString());
    EXPECT_EQ(patcher, (std::vector<std::string> { "1.1", "1.5" }));
}

} // namespace
} // namespace launcher::testing
