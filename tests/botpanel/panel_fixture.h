#pragma once

#include "botpanel/guimain.h"
#include "common/external_ip.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/qt/wait_until.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace botpanel::testing {

// The password the tests give the results database: it must reach the bot's
// command line and nothing else.
inline constexpr const char* kTestPassword = "t3st-Pw.for-bot";
inline constexpr const char* kTestDbHost = "127.0.0.9";
inline constexpr const char* kTestIrcHost = "127.0.0.7";
inline constexpr const char* kTestIp = "203.0.113.7";

using testsupport::WaitUntil;

// The real panel window in this process, on the test's private X server,
// with a temporary folder as its program folder (its settings file and the
// bot's folder "Vennick" inside it). The IP page and the daytime server run
// on loopback; message boxes are answered and recorded.
class PanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Settings beyond the servers and the database values (name, value).
    virtual std::vector<std::pair<std::string, std::string>> ExtraSettings() const { return {}; }

    std::unique_ptr<TVennickMainGUI> MakeForm();

    std::filesystem::path IniPath() const { return folder_ / "Vennick.ini"; }
    void WriteIni(const std::string& content) const;
    std::string ReadIni() const;

    // The current folder while the test runs; put back and removed after it.
    testsupport::ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
    testsupport::LoopbackHttpServer web_;
    std::unique_ptr<testsupport::DaytimeServer> daytime_;
    std::unique_ptr<testsupport::ScopedSettings> settings_;
    std::vector<std::string> messages_;
};

std::string Text(const QString& text);

} // namespace botpanel::testing
