// The "IRC" button against a Windows DDE server under Wine that stands in for
// the IRC client.
#include "monitor_form_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_process.h"
#include "tests/support/wine/wine_test.h"

namespace lagmonitor::testing {
namespace {

using namespace std::chrono_literals;

// The monitor's window in a Wine prefix of the test's own.
class IrcPostTest : public MonitorFormTest {
protected:
    void SetUp() override
    {
        MonitorFormTest::SetUp();
        // The test is skipped when Wine is missing. Otherwise the shared prefix is used in this
        // process, and the bridge path goes into HARBINET_WINE_BRIDGE through a ScopedEnv held
        // until TearDown.
        if (!testsupport::WinePrefix::WineInstalled())
            GTEST_SKIP() << "wine is not installed";
        prefix_ = &testsupport::WinePrefix::Shared();
        prefix_->UseInThisProcess();
        bridge_ = std::make_unique<ScopedEnv>("HARBINET_WINE_BRIDGE", WINE_BRIDGE_PATH);
        records_ = folder_ / "mIRC.pokes";
    }

    void TearDown() override
    {
        // The server process goes first, before the bridge variable and the base fixture's
        // teardown.
        server_.reset();
        bridge_.reset();
        MonitorFormTest::TearDown();
    }

    void StartIrcClient()
    {
        server_.emplace(
            *prefix_, std::vector<std::string> { DDE_SERVER_STANDIN_PATH, "mIRC", "COMMAND", records_.string() });
        ASSERT_EQ(server_->ReadLine(60s), "ready");
    }

    testsupport::WinePrefix* prefix_ = nullptr;
    std::unique_ptr<ScopedEnv> bridge_;
    std::filesystem::path records_;
    std::optional<testsupport::WineProcess> server_;
};

TEST_F(IrcPostTest, TheOwnIpGoesToTheActiveWindowOfTheIrcClient)
{
    ASSERT_NO_FATAL_FAILURE(StartIrcClient());
    const auto form = MakeForm({ "A --- 192.168.1.20", "B --- 10.1.1.2" }, "127.0.0.5");
    form->Button7->click();
    // The poke's data is the 30-character command plus its terminating NUL, 31 bytes in all.
    const std::vector<testsupport::ReceivedPoke> expected {
        { "COMMAND", 1, std::string("//msg $active My IP: 127.0.0.5\0", 31) },
    };
    EXPECT_EQ(testsupport::ReadPokes(records_), expected);

    // An own IP that the IRC client would evaluate is not posted.
    for (const char* unsafe : { "1.2.3.4 | //exit", "$ip", "1.2.3.4$" }) {
        form->Edit1->setText(unsafe);
        form->Button7->click();
    }
    EXPECT_EQ(testsupport::ReadPokes(records_), expected);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(IrcPostTest, WithoutTheIrcClientNothingIsShown)
{
    const auto form = MakeForm({ "A --- 192.168.1.20", "B --- 10.1.1.2" }, "127.0.0.5");
    // Without a running server the click neither shows a box nor creates the records file.
    form->Button7->click();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(std::filesystem::exists(records_));
}

} // namespace
} // namespace lagmonitor::testing
