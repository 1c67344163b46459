#include "panel_fixture.h"

#include "common/external_ip.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"
#include "platform/shell.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace botpanel::testing {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

std::string Text(const QString& text)
{
    return text.toStdString();
}

void PanelTest::SetUpTestSuite()
{
    if (QApplication::instance())
        return;
    // The real X display of the test, so other X clients see the clipboard.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus: without this, the toolkit's D-Bus thread would try to
    // launch one for the test's X display.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    static int argc = 1;
    static char name[] = "botpanel_tests";
    static char* argv[] = { name, nullptr };
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(kPanelCaption);
}

void PanelTest::SetUp()
{
    previousFolder_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path()
        / ("botpanel-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);

    web_.Serve(common::kIpPagePath, 200, std::string("<html><body><IP>") + kTestIp + "</IP></body></html>");
    daytime_ = std::make_unique<testsupport::DaytimeServer>("127.0.0.1", testsupport::kNistAnswer20070314);
    std::vector<std::pair<std::string, std::string>> values = {
        { "SuiteWebHost", web_.HostPort() },
        { "PrimaryDaytimeServer", daytime_->HostPort() },
        { "FallbackDaytimeServer", daytime_->HostPort() },
        { "ResultsDbHost", kTestDbHost },
        { "ResultsDbPassword", kTestPassword },
        { "IrcNetworkHost", kTestIrcHost },
    };
    for (auto& extra : ExtraSettings())
        values.push_back(std::move(extra));
    settings_ = std::make_unique<testsupport::ScopedSettings>(values);

    platform::forms::SetBoxHandler([this](const platform::forms::BoxRequest& request) {
        messages_.push_back(request.text);
        return platform::forms::BoxAnswer::Ok;
    });
    platform::forms::SetOpenDialogHandler(
        [](const platform::forms::OpenDialogRequest&) { return std::optional<std::filesystem::path>(); });
    platform::SetShellOpenHandler([](const std::string&) { return true; });
}

void PanelTest::TearDown()
{
    platform::forms::SetBoxHandler({});
    platform::forms::SetOpenDialogHandler({});
    platform::SetShellOpenHandler({});
    std::filesystem::current_path(previousFolder_);
    settings_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<TVennickMainGUI> PanelTest::MakeForm()
{
    return std::make_unique<TVennickMainGUI>(folder_);
}

void PanelTest::WriteIni(const std::string& content) const
{
    std::ofstream(IniPath(), std::ios::binary) << content;
}

std::string PanelTest::ReadIni() const
{
    std::ifstream in(IniPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace botpanel::testing
