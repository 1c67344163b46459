// The update check one second after start-up, against the league's version
// file on a loopback web server.
#include "monitor_form_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "tests/support/qt/clipped_texts.h"

namespace lagmonitor::testing {
namespace {

// Turns a QString into a std::string, so gtest can compare it with std::string values and print it
// on failure.
std::string Text(const QString& text)
{
    return text.toStdString();
}

class UpdateNoticeTest : public MonitorFormTest {
protected:
    struct Windows {
        std::unique_ptr<TForm1> form1;
        std::unique_ptr<TForm2> form2;
    };

    // Builds the main form with two entries, then the notice form created with the main form,
    // links the two through SetUpdateNotice and shows the main form. Because form2 is declared
    // after form1, it is destroyed first, before the window it was created with.
    Windows Start()
    {
        Windows windows;
        windows.form1 = MakeForm({ "A --- 192.168.1.20", "B --- 10.1.1.2" });
        windows.form2 = std::make_unique<TForm2>(windows.form1.get());
        windows.form1->SetUpdateNotice(windows.form2.get());
        windows.form1->show();
        return windows;
    }
};

TEST_F(UpdateNoticeTest, TheVersionFileDecidesWhetherTheNoticeReplacesTheWindow)
{
    struct Case {
        const char* name;
        std::string body;
        bool notice;
        std::string label;
    };
    // The version line is 3,011 characters long. The expected label keeps its first 32 characters
    // and adds "...".
    const std::string longVersion = "Version: 1." + std::string(3000, '9');
    // The expected labels record what the form shows. A CR LF body counts as another version but
    // shows no version text. A body that ends in a line feed after a digit shows both of its
    // lines.
    const Case cases[] = {
        { "same version", "Version: 1.8\nhttp://127.0.0.9:1/Pingrove18.zip", false, "" },
        { "other version", "Version: 1.9\nhttp://127.0.0.9:1/Pingrove19.zip", true,
            "New Pingrove Version available: Version: 1.9" },
        { "CR LF", "Version: 1.8\r\nhttp://127.0.0.9:1/Pingrove18.zip", true, "New Pingrove Version available: " },
        { "address ending in a digit and LF", "Version: 1.8\nhttp://127.0.0.9:1/v2\n", true,
            "New Pingrove Version available: Version: 1.8\nhttp://127.0.0.9:1/v2" },
        { "long version line", longVersion + "\nhttp://127.0.0.9:1/Pingrove.zip", true,
            "New Pingrove Version available: " + longVersion.substr(0, 32) + "..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web_->Serve("/gfx/media/pingrove/version.txt", 200, c.body);
        Windows windows = Start();
        // Calling the timer's slot directly runs the check at once, without the one-second wait.
        // The check itself must stop the timer.
        windows.form1->TimerupdateTimer();
        EXPECT_FALSE(windows.form1->Timerupdate->isActive());
        EXPECT_EQ(windows.form1->isVisible(), !c.notice);
        EXPECT_EQ(windows.form2->isVisible(), c.notice);
        if (c.notice) {
            EXPECT_EQ(Text(windows.form2->windowTitle()), "Pingrove - Update available");
            EXPECT_EQ(Text(QApplication::applicationName()), "Pingrove - Update available");
            EXPECT_EQ(Text(windows.form2->Label1->text()), c.label);
            // "Version: 1.9" was cut to "Version: 1".
            EXPECT_EQ(testsupport::ClippedTexts(windows.form2.get()), std::vector<std::string> {});
        }
        // No case here, with or without a notice, may open a message box.
        EXPECT_TRUE(boxes_.empty());
        windows.form2->hide();
    }
    // The server keeps requests across all cases. Only the first request's target and headers are
    // checked.
    const auto requests = web_->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].target, "/gfx/media/pingrove/version.txt");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
}

TEST_F(UpdateNoticeTest, TheCheckRunsOnceOneSecondAfterStartUp)
{
    Windows windows = Start();
    // No slot call here: the timer fires by itself. The 3000 ms limit leaves room beyond the
    // one-second delay.
    EXPECT_TRUE(WaitUntil([&] { return web_->Requests().size() == 1; }, 3000));
    EXPECT_FALSE(windows.form1->Timerupdate->isActive());
    // A condition that is never true simply waits 1.2 s, to show that no second request follows.
    WaitUntil([] { return false; }, 1200);
    EXPECT_EQ(web_->Requests().size(), 1u);
    EXPECT_TRUE(windows.form1->isVisible());
}

TEST_F(UpdateNoticeTest, TheNoticesButtonsOpenTheAddressesAndCloseTheProgram)
{
    web_->Serve("/gfx/media/pingrove/version.txt", 200, "Version: 1.9\nhttp://127.0.0.9:1/Pingrove19.zip");
    Windows windows = Start();
    windows.form1->TimerupdateTimer();
    ASSERT_TRUE(windows.form2->isVisible());
    // Button1 opens the download address from the version file; Button2 opens the forum page.
    windows.form2->Button1->click();
    windows.form2->Button2->click();
    EXPECT_EQ(opened_,
        (std::vector<std::string> { "http://127.0.0.9:1/Pingrove19.zip", "http://127.0.0.9:1/de/forum/1535/120987/" }));

    // A temporary log left behind is closed with the program.
    windows.form1->addtofile("Log start - earlier", "s: ");
    windows.form2->close();
    EXPECT_FALSE(windows.form2->isVisible());
    // If closing the notice does not end the event loop, this single-shot ends it with 1 after 5
    // s. An exec() result of 0 therefore shows that the close ended the program.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Once the loop has ended, the temporary log is gone and log1.pgr is in the fixture's folder.
    EXPECT_FALSE(std::filesystem::exists(TempLog()));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "log1.pgr"));
}

// The download address comes from a plain-HTTP answer: only a web address
// reaches the desktop's opener; anything else opens the forum page.
TEST_F(UpdateNoticeTest, StartDownloadOpensOnlyAWebAddress)
{
    const std::string forum = "http://127.0.0.9:1/de/forum/1535/120987/";
    struct Case {
        const char* name;
        const char* address;
        std::string opened;
    };
    // Blanks and the line end around an address are dropped, and the scheme matches in any case. A
    // scheme without a host, a second line or an empty address all fall back to the forum.
    const Case cases[] = {
        { "http", "http://127.0.0.9:1/Pingrove19.zip", "http://127.0.0.9:1/Pingrove19.zip" },
        { "https, blanks and a line feed around it", "  HTTPS://127.0.0.9:1/P.zip\r\n", "HTTPS://127.0.0.9:1/P.zip" },
        { "local file", "file:///etc/passwd", forum },
        { "local path", "/usr/bin/xterm", forum },
        { "other scheme", "javascript:alert(1)", forum },
        { "scheme alone", "http://", forum },
        { "two lines", "http://127.0.0.9:1/a\n/usr/bin/xterm", forum },
        { "empty", "", forum },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web_->Serve("/gfx/media/pingrove/version.txt", 200, std::string("Version: 1.9\n") + c.address);
        opened_.clear();
        Windows windows = Start();
        windows.form1->TimerupdateTimer();
        ASSERT_TRUE(windows.form2->isVisible());
        windows.form2->Button1->click();
        EXPECT_EQ(opened_, std::vector<std::string> { c.opened });
        windows.form2->hide();
    }
}

TEST_F(UpdateNoticeTest, AFailedCheckTellsTheUserAndOpensTheForum)
{
    struct Case {
        const char* name;
        std::function<void()> breakServer;
    };
    // Gives a host and port where nothing listens, so the request to it fails.
    testsupport::ClosedPort closed("127.0.0.1");
    const Case cases[] = {
        { "server down",
            [&] {
                UseSettings({}, { { "MonitorMediaHost", closed.HostPort() } });
            } },
        { "error answer", [&] { web_->Serve("/gfx/media/pingrove/version.txt", 404, "gone"); } },
        // Naming this very version, but far beyond what a version file holds.
        { "1 MB answer",
            [&] {
                std::string body = "Version: 1.8\nhttp://127.0.0.9:1/";
                // Pads the body with 'x' to exactly 1 << 20 = 1,048,576 bytes.
                body.resize(1 << 20, 'x');
                web_->Serve("/gfx/media/pingrove/version.txt", 200, body);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings(); // the web server again, after the case that took it away
        c.breakServer();
        boxes_.clear();
        opened_.clear();
        Windows windows = Start();
        windows.form1->TimerupdateTimer();
        // Each kind of failure must give exactly one box.
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Pingrove - Version: 1.8 - International");
        EXPECT_EQ(boxes_[0].text,
            "Es konnte nicht auf eine neue Version gepr\u00FCft werden!\n"
            "Bitte pr\u00FCfe dies sofort im Varlo PES4 Forum!\n\n"
            "Daf\u00FCr \u00F6ffnet sich, sobald du OK klickst, automatisch\n"
            "das Forum in deinem Standart-Browser!");
        EXPECT_EQ(opened_, std::vector<std::string> { "http://127.0.0.9:1/de/forum/1535/120987/" });
        EXPECT_TRUE(windows.form1->isVisible());
        EXPECT_FALSE(windows.form2->isVisible());
    }
}

} // namespace
} // namespace lagmonitor::testing
