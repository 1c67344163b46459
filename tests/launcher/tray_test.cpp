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
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

TEST_F(TrayTest, TheIconLivesInTheTrayAndMinimisingHidesTheWindowUntilADoubleClickOnIt)
{
    ASSERT_TRUE(trayHost_ && trayHost_->started());
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10s)) << "no tray host";
    TMainForm form(tree_.appDir());
    ASSERT_TRUE(form.TrayIcon1->isVisible());
    EXPECT_FALSE(form.TrayIcon1->icon().isNull());
    EXPECT_TRUE(form.TrayIcon1->toolTip().isEmpty());
    EXPECT_EQ(form.TrayIcon1->contextMenu(), form.PopupMenu1);

    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.isVisible(); }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return form.TrayIcon1->geometry().isValid(); }, 5s)) << "icon not embedded";
    const QPoint icon = form.TrayIcon1->geometry().center();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.showMinimized();
        EXPECT_TRUE(WaitUntil([&] { return !form.isVisible() && form.HiddenInTray(); }, 5s));
        FakeClick(icon.x(), icon.y(), 1, 2);
        EXPECT_TRUE(WaitUntil([&] { return form.isVisible() && !form.isMinimized(); }, 5s));
        EXPECT_FALSE(form.HiddenInTray());
    }

    // A single click does not restore it; the right button opens the popup,
    // whose "Show" does.
    form.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return !form.isVisible(); }, 5s));
    FakeClick(icon.x(), icon.y(), 1, 1);
    WaitUntil([] { return false; }, 600ms);
    EXPECT_FALSE(form.isVisible());
    FakeClick(icon.x(), icon.y(), 3, 1);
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
    ASSERT_TRUE(lock);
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
