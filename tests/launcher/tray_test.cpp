// The tray icon under a real tray host (trayer) on the test's X server.
#include "launcher/main_form.h"
#include "platform/instance_lock.h"
#include "platform/window.h"
#include "tests/launcher/launcher_tree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <string>

extern char** environ;

namespace launcher::testing {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class TrayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tray stands at the top left, so the icon is where Qt says.
        char* argv[] = { const_cast<char*>("trayer"), const_cast<char*>("--edge"), const_cast<char*>("top"),
            const_cast<char*>("--widthtype"), const_cast<char*>("request"), const_cast<char*>("--align"),
            const_cast<char*>("left"), nullptr };
        if (::posix_spawnp(&trayer_, "trayer", nullptr, nullptr, argv, environ) != 0)
            trayer_ = -1;
        // No session bus: Qt would otherwise start one through X for the
        // tray and keep its buffers to the end.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "Harbinet07";
        static char* appArgv[] = { name, nullptr };
        auto* application = new QApplication(argc, appArgv);
        application->setQuitOnLastWindowClosed(false);
    }
    static void TearDownTestSuite()
    {
        if (trayer_ > 0) {
            ::kill(trayer_, SIGTERM);
            ::waitpid(trayer_, nullptr, 0);
        }
    }

    static pid_t trayer_;
    LauncherTree tree_;
};

pid_t TrayTest::trayer_ = -1;

TEST_F(TrayTest, TheIconLivesInTheTrayAndMinimisingHidesTheWindowUntilADoubleClickOnIt)
{
    ASSERT_GT(trayer_, 0);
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
    std::string path = program.string();
    std::string argument = "-IP";
    char* argv[] = { path.data(), argument.data(), nullptr };
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
