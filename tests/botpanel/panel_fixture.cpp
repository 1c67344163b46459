/*
 * Sets up each panel test. The suite starts one Qt application on a real X display. Each test
 * switches into its scratch folder, serves the IP page and a daytime answer on loopback, and
 * installs settings that point the panel at them. It also replaces message boxes, open dialogs and
 * shell opens with a recorder or fixed answers. TearDown clears those three handlers before
 * dropping the settings, MakeForm builds the window on the scratch folder, and the ini helpers
 * move the settings file as raw bytes.
 */
#include "panel_fixture.h"

#include "common/external_ip.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"
#include "platform/shell.h"
#include "tests/support/qt/test_application.h"

#include <QApplication>

#include <fstream>
#include <iterator>

namespace botpanel::testing {

std::string Text(const QString& text)
{
    return text.toStdString();
}

void PanelTest::SetUpTestSuite()
{
    // The real X display of the test, so other X clients see the clipboard.
    testsupport::StartTestApplication("botpanel_tests", testsupport::TestDisplay::X);
    QApplication::setApplicationName(kPanelCaption);
}

void PanelTest::SetUp()
{
    // Switched first, so anything the panel writes by relative path lands in the scratch folder.
    std::filesystem::current_path(folder_);

    // The default page wraps the test address in HTML; tests serve again to change it.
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
    // Values from a subclass are appended after the fixed ones.
    for (auto& extra : ExtraSettings())
        values.push_back(std::move(extra));
    settings_ = std::make_unique<testsupport::ScopedSettings>(values);

    // Every box's text is recorded and answered Ok, so no window blocks the test.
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
    settings_.reset();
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
