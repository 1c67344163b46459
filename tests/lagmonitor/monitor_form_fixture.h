#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lagmonitor/unit1.h"
#include "lagmonitor/unit2.h"
#include "platform/forms/message_box.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/qt/wait_until.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/servers/time_server.h"

namespace lagmonitor::testing {

using testsupport::ScopedEnv;
using testsupport::WaitUntil;

// A monitor window in the test's process (Qt's offscreen platform) with
// everything it reaches pointed at loopback servers and a temporary folder:
// time servers, the league's version file, the registry, the temporary log
// (and the current folder, where log files go). Boxes and the desktop's
// "open" are recorded; boxes are answered from a queue (else OK / Yes).
class MonitorFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The settings: time servers (the given ones, else the test's own server)
    // and the media host, plus extra values.
    void UseSettings(
        std::vector<std::string> timeServers = {}, std::vector<std::pair<std::string, std::string>> extra = {});

    // A window whose adapter list is rows and whose own IP is ownIp.
    std::unique_ptr<TForm1> MakeForm(std::vector<std::string> rows, std::string ownIp = "127.0.0.5");

    // The plain lines of the temporary log (or of another in its form).
    std::vector<std::string> TempLogLines() const { return TempLogLines(TempLog()); }
    static std::vector<std::string> TempLogLines(const std::filesystem::path& log);
    std::filesystem::path TempLog() const { return folder_ / "system32" / "windows_pg.dll"; }

    // Enters the run's inputs as a user would.
    static void Choose(TForm1& form, int row);
    static void Type(QWidget* widget, const std::string& text);
    // Shows the window, chooses the first row (unless the window chose one
    // itself), enters an opponent and the Match-ID, and presses "Start monitoring".
    static void StartRun(TForm1& form, const std::string& matchId = "4711");

    // The current folder while the test runs; put back and removed after it.
    testsupport::ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
    std::unique_ptr<ScopedEnv> registryDir_;
    std::unique_ptr<testsupport::TimeServer> timeServer_;
    std::time_t serverTime_ = 0;
    std::unique_ptr<testsupport::LoopbackHttpServer> web_;
    std::unique_ptr<testsupport::ScopedSettings> settings_;
    std::vector<platform::forms::BoxRequest> boxes_;
    std::deque<platform::forms::BoxAnswer> answers_;
    std::vector<std::string> opened_;
    int ipLookups_ = 0;
};

} // namespace lagmonitor::testing
