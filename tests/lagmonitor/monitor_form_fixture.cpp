/*
 * Builds the world each monitor-window test runs in. SetUpTestSuite starts one offscreen Qt
 * application for the whole suite. SetUp makes the scratch folder the current one and sends the
 * registry there. It records consent, starts a loopback time server and an HTTP server that serves
 * the version file, and writes the settings through UseSettings. Message boxes and shell opens go
 * to lambdas that record into boxes_ and opened_ and take answers from answers_. MakeForm builds a
 * TForm1 whose adapter list and internet IP come from the test, and TempLogLines decodes the
 * temporary log for comparison.
 */
#include "monitor_form_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "lagmonitor/core/log_decoder.h"
#include "lagmonitor/rules/consent.h"
#include "platform/shell.h"
#include "tests/support/local_time.h"
#include "tests/support/qt/test_application.h"

namespace lagmonitor::testing {

// Runs once per suite; the offscreen display lets windows be shown and measured without a screen.
void MonitorFormTest::SetUpTestSuite()
{
    testsupport::StartTestApplication("lagmonitor_form_tests", testsupport::TestDisplay::Offscreen);
}

void MonitorFormTest::SetUp()
{
    // TempLog() lies in this subfolder, so it has to exist before any form writes its temporary
    // log.
    std::filesystem::create_directories(folder_ / "system32");
    // Log files are written to the current folder, which is why the tests read them from folder_.
    std::filesystem::current_path(folder_);
    registryDir_ = std::make_unique<ScopedEnv>("HARBINET_REGISTRY_DIR", (folder_ / "registry").string());
    // Stored up front so MakeForm shows no consent prompt, except in tests that remove or block
    // the registry.
    ASSERT_TRUE(RecordConsent(true));

    // A fixed local time; the tests expect clocktime "20:15:30" and header dates from
    // ActualTimeOf(serverTime_).
    serverTime_ = testsupport::LocalTimeT(2007, 4, 15, 20, 15, 30);
    timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", serverTime_);
    web_ = std::make_unique<testsupport::LoopbackHttpServer>();
    // Its first line gives the "Version: 1.8" that appears in the window caption and the log
    // header.
    web_->Serve("/gfx/media/pingrove/version.txt", 200, "Version: 1.8\nhttp://127.0.0.1:1/Pingrove.zip");
    // Must come after timeServer_ and web_ are created, because UseSettings reads both of their
    // ports.
    UseSettings();

    platform::forms::SetBoxHandler([this](const platform::forms::BoxRequest& request) {
        boxes_.push_back(request);
        // Answers are used in first-in, first-out order; with answers_ = { No }, the first box
        // gets No and every later one gets the default.
        if (!answers_.empty()) {
            const auto answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        return request.buttons == platform::forms::BoxButtons::YesNo ? platform::forms::BoxAnswer::Yes
                                                                     : platform::forms::BoxAnswer::Ok;
    });
    // Records the address and reports success, so no desktop handler is ever started.
    platform::SetShellOpenHandler([this](const std::string& address) {
        opened_.push_back(address);
        return true;
    });
}

void MonitorFormTest::TearDown()
{
    // Both handlers capture this, so they are cleared before the fixture goes away.
    platform::forms::SetBoxHandler({});
    platform::SetShellOpenHandler({});
    settings_.reset();
    registryDir_.reset();
}

void MonitorFormTest::UseSettings(
    std::vector<std::string> timeServers, std::vector<std::pair<std::string, std::string>> extra)
{
    // An empty list means the test's own time server alone.
    if (timeServers.empty())
        timeServers.push_back(timeServer_->HostPort());
    std::vector<std::pair<std::string, std::string>> values;
    // Fills MonitorTimeServer1 up to kTimeServerCount; with three servers given, slots 1–3 get
    // them and any later slot gets an empty string.
    for (int i = 1; i <= kTimeServerCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        values.emplace_back("MonitorTimeServer" + std::to_string(i), at < timeServers.size() ? timeServers[at] : "");
    }
    values.emplace_back("MonitorMediaHost", web_->HostPort());
    values.emplace_back("MonitorLeagueSite", "http://127.0.0.9:1");
    values.emplace_back("PingTargetHost", "127.0.0.1");
    values.emplace_back("IpCheckPageUrl", web_->Url("/ip"));
    for (auto& value : extra)
        values.push_back(std::move(value));
    // The old settings are dropped before the new ones are made, so two never exist at once.
    settings_.reset();
    settings_ = std::make_unique<testsupport::ScopedSettings>(values);
}

std::unique_ptr<TForm1> MonitorFormTest::MakeForm(std::vector<std::string> rows, std::string ownIp)
{
    FormSeams seams;
    seams.adapters = [rows] {
        std::vector<AdapterRow> adapterRows;
        for (const std::string& row : rows)
            adapterRows.push_back(AdapterRow { row, 0 });
        return adapterRows;
    };
    // Counts the lookups so tests can tell whether start-up or a start asked for the IP.
    seams.internetIp = [this, ownIp] {
        ++ipLookups_;
        return ownIp;
    };
    seams.logtempfile = TempLog();
    seams.pingReplyWaitMs = 500;
    return std::make_unique<TForm1>(std::move(seams));
}

std::vector<std::string> MonitorFormTest::TempLogLines(const std::filesystem::path& log)
{
    std::vector<std::string> lines;
    std::ifstream in(log, std::ios::binary);
    std::string stored;
    // Strips the CR of CRLF-ended lines before decoding; a line that cannot be decoded stays in as
    // "<undecodable>", so line counts still match.
    while (std::getline(in, stored)) {
        if (!stored.empty() && stored.back() == '\r')
            stored.pop_back();
        const std::optional<std::string> plain = DecodeStoredLine(stored);
        lines.push_back(plain.value_or("<undecodable>"));
    }
    return lines;
}

void MonitorFormTest::Choose(TForm1& form, int row)
{
    // Rows are 1-based here and 0-based in the list: Choose(form, 1) selects item 0.
    form.ListBox1->setCurrentRow(row - 1);
}

void MonitorFormTest::StartRun(TForm1& form, const std::string& matchId)
{
    form.show();
    // A value below 1 means no row is chosen; a row the window chose itself is kept.
    if (form.chosenadapter < 1)
        Choose(form, 1);
    form.Edit2->setText("10.0.0.9");
    Type(form.Edit3, matchId);
    form.Button1->click();
}

void MonitorFormTest::Type(QWidget* widget, const std::string& text)
{
    // Sends one key press per character, so the field's input checks run as they would for a user.
    QTest::keyClicks(widget, QString::fromStdString(text));
}

} // namespace lagmonitor::testing
