// The monitor's main window in the test's process: start-up, the start rule,
// a run's start and abort with its header in the temporary log, the time
// servers' failure, consent, the small actions.
#include "monitor_form_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>

#include "lagmonitor/core/log_decoder.h"
#include "lagmonitor/rules/consent.h"
#include "lagmonitor/rules/time_servers.h"
#include "platform/message_pump.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/qt/clipped_texts.h"

namespace lagmonitor::testing {
namespace {

using platform::forms::BoxAnswer;
using platform::forms::BoxButtons;
using platform::forms::BoxIcon;

// Turns a QString into std::string so gtest can compare it with literals and print it readably.
std::string Text(const QString& text)
{
    return text.toStdString();
}

const std::vector<std::string> kTwoRows { "Fast Ethernet Adapter --- 192.168.1.20", "Wireless Adapter --- 10.1.1.2" };

TEST_F(MonitorFormTest, StartUpSetsCaptionStatusPanelsOwnIpAndTheUpdateTimer)
{
    const auto form = MakeForm(kTwoRows, "127.0.0.5");
    // Built from the program name and the first line of the served version file.
    EXPECT_EQ(Text(form->windowTitle()), "Pingrove - Version: 1.8 - International");
    EXPECT_EQ(Text(QApplication::applicationName()), "Pingrove - Version: 1.8 - International");
    EXPECT_EQ(Text(form->StatusPanels[0]->text()), "Pingrove");
    EXPECT_EQ(Text(form->StatusPanels[1]->text()), "Version: 1.8 - International");
    EXPECT_EQ(Text(form->Edit1->text()), "127.0.0.5");
    EXPECT_EQ(form->ListBox1->count(), 2);
    EXPECT_EQ(Text(form->ListBox1->item(1)->text()), kTwoRows[1]);
    // No row holds the own IP: nothing chosen, the full layout.
    EXPECT_EQ(form->chosenadapter, 0);
    EXPECT_FALSE(form->autoadapter);
    EXPECT_FALSE(form->ListBox1->isHidden());
    EXPECT_FALSE(form->Memo1->isHidden());
    EXPECT_TRUE(form->Memo2->isHidden());
    EXPECT_EQ(form->Memo1->document()->blockCount(), 19);
    EXPECT_EQ(form->Memo2->document()->blockCount(), 14);
    EXPECT_EQ(form->height(), kClientHeight);
    // The update timer runs from start-up at one tick per second, before any run.
    EXPECT_TRUE(form->Timerupdate->isActive());
    EXPECT_EQ(form->Timerupdate->interval(), 1000);
    // Start stays off until the inputs pass the start rule; Abort stays off until a run is going.
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_EQ(Text(form->Label4->text()), "Inactive");
    // Only the first settings slot is filled, so the list holds the test's one server.
    EXPECT_EQ(form->timeservers, std::vector<std::string> { timeServer_->HostPort() });
    EXPECT_TRUE(boxes_.empty());
}

// The adapter query comes first: when it throws, its message becomes the only box, and the
// caption, the IP lookup and the update timer are never reached.
TEST_F(MonitorFormTest, AFailedAdapterQueryEndsTheStartUpWithItsMessage)
{
    FormSeams seams;
    seams.adapters = []() -> std::vector<AdapterRow> {
        throw AdapterListError("Function GetAdaptersInfo. No adapter information exists for the local computer.");
    };
    seams.internetIp = [this] {
        ++ipLookups_;
        return std::string("127.0.0.5");
    };
    seams.logtempfile = TempLog();
    TForm1 form(std::move(seams));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Function GetAdaptersInfo. No adapter information exists for the local computer.");
    EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
    // The caption is left at its initial "Form1" because start-up stopped before setting it.
    EXPECT_EQ(Text(form.windowTitle()), "Form1");
    EXPECT_EQ(ipLookups_, 0);
    EXPECT_FALSE(form.Timerupdate->isActive());
}

// A single row is chosen automatically, and the window switches to the compact layout.
TEST_F(MonitorFormTest, OneAdapterRowGivesTheCompactLayout)
{
    const auto form = MakeForm({ "Only Adapter --- 192.168.1.20" }, "127.0.0.5");
    EXPECT_EQ(form->chosenadapter, 1);
    EXPECT_TRUE(form->autoadapter);
    EXPECT_TRUE(form->ListBox1->isHidden());
    EXPECT_EQ(form->height(), kCompactClientHeight);
    // In the compact layout the label moves up to y = 418.
    EXPECT_EQ(form->Label2->y(), 418);
    EXPECT_TRUE(form->Memo1->isHidden());
    EXPECT_FALSE(form->Memo2->isHidden());
    EXPECT_TRUE(form->Button2->isHidden());
    EXPECT_TRUE(form->Button6->isHidden());
    // chosenadapter 1 corresponds to list item 0.
    EXPECT_TRUE(form->ListBox1->item(0)->isSelected());
}

// Every label, caption and status panel shows whole in the font the window
// really draws with, in both layouts; the last panel reaches the end of the
// bar ("E-Mail: p" was all it showed).
TEST_F(MonitorFormTest, EveryTextShowsWhole)
{
    // Covers both layouts: two rows give the full one, and a single row gives the compact one.
    for (const std::vector<std::string>& rows : { kTwoRows, std::vector<std::string> { "Only --- 127.0.0.5" } }) {
        SCOPED_TRACE(rows.size());
        const auto form = MakeForm(rows, "127.0.0.5");
        form->show();
        // Showing is asynchronous, so the test waits up to 5000 ms before measuring texts.
        ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }, 5000));
        EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {});
        const QLabel* contact = form->StatusPanels[3];
        EXPECT_EQ(Text(contact->text()), "E-Mail: pingrove@varlo-league.example");
        // The last panel must reach to within 16 pixels of the bar's right edge.
        EXPECT_GE(contact->geometry().right(), form->StatusBar1->width() - 16);
        EXPECT_EQ(form->StatusPanels[0]->width(), 125) << "the fixed panels keep their widths";
    }
}

TEST_F(MonitorFormTest, StartRuleAsAUserEntersTheInputs)
{
    struct Case {
        const char* name;
        int row; // 0: no adapter chosen
        const char* ip;
        const char* matchId;
        bool enabled;
    };
    const Case cases[] = {
        { "placeholder ip", 1, "192.168.0.1", "4711", false },
        { "valid ip", 1, "192.168.0.2", "4711", true },
        { "three groups", 2, "1.2.3", "4711", false },
        { "letter", 2, "1.2.3.a", "4711", false },
        { "dots alone", 1, "...", "4711", true },
        { "no ranges", 1, "999.1.1.1", "4711", true },
        { "empty ip", 1, "", "4711", false },
        { "no match id", 1, "192.168.0.2", "", false },
        { "no adapter", 0, "192.168.0.2", "4711", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = MakeForm(kTwoRows);
        if (c.row > 0)
            Choose(*form, c.row);
        // The field starts with the placeholder IP, so it is cleared before the case's text is
        // typed.
        form->Edit2->clear();
        Type(form->Edit2, c.ip);
        Type(form->Edit3, c.matchId);
        EXPECT_EQ(form->chosenadapter, c.row);
        EXPECT_EQ(form->Button1->isEnabled(), c.enabled);
    }
}

// With no adapter chosen, typing skips the check entirely: a button forced on stays on rather than
// being turned off.
TEST_F(MonitorFormTest, WithoutAnAdapterTheInputsNeverChangeTheButton)
{
    const auto form = MakeForm(kTwoRows);
    form->Button1->setEnabled(true);
    Type(form->Edit2, "x");
    Type(form->Edit3, "1");
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(MonitorFormTest, MatchIdTakesSixteenDigitsAndNothingElse)
{
    struct Case {
        const char* typed;
        const char* held;
    };
    // Typed non-digits are dropped one by one, and the field keeps 16 digits at most:
    // "12345678901234567890" keeps its first 16, and "../x" leaves the field empty.
    for (const Case& c : { Case { "1a2b3", "123" }, Case { "x1y", "1" }, Case { "/9876543", "9876543" },
             Case { "../x", "" }, Case { "12345678901234567890", "1234567890123456" } }) {
        SCOPED_TRACE(c.typed);
        const auto form = MakeForm(kTwoRows);
        Type(form->Edit3, c.typed);
        EXPECT_EQ(Text(form->Edit3->text()), c.held);
    }
}

// A text dropped on the field goes through the same check as a typed one.
TEST_F(MonitorFormTest, ADroppedMatchIdMustBeDigits)
{
    struct Case {
        const char* dropped;
        const char* held;
    };
    // Unlike typing, a drop is not filtered: any non-digit rejects the whole text ("/9876543"
    // leaves "12"), while "34" lands after the typed "12".
    for (const Case& c : { Case { "../x", "12" }, Case { "/9876543", "12" }, Case { "34", "1234" } }) {
        SCOPED_TRACE(c.dropped);
        const auto form = MakeForm(kTwoRows);
        Type(form->Edit3, "12");
        // Puts the cursor after the typed "12".
        form->Edit3->end(false);
        QMimeData data;
        data.setText(c.dropped);
        QDropEvent drop(QPointF(120, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the field: the application's routing of drops needs a drag under way.
        static_cast<QObject*>(form->Edit3)->event(&drop);
        EXPECT_EQ(Text(form->Edit3->text()), c.held);
    }
}

// A Match-ID that is not digits (set past the field's own check) starts no
// run: the log's name never holds a folder.
TEST_F(MonitorFormTest, StartNeedsAMatchIdOfDigits)
{
    // setText bypasses the typing check, so non-digit IDs can reach the start rule.
    const auto form = MakeForm(kTwoRows);
    Choose(*form, 1);
    form->Edit2->setText("10.0.0.9");
    for (const char* id : { "../x", "a/b", "/9876543" }) {
        SCOPED_TRACE(id);
        form->Edit3->setText(id);
        EXPECT_FALSE(form->Button1->isEnabled());
        // Called directly because click() on a disabled button does nothing; the start must still
        // refuse and write no temporary log.
        form->Button1Click();
        EXPECT_FALSE(std::filesystem::exists(TempLog()));
        EXPECT_EQ(Text(form->Label4->text()), "Inactive");
    }
}

TEST_F(MonitorFormTest, StartWritesTheHeaderAndRunsTheRun)
{
    // Two refused ports come ahead of the working server; the start has to skip them, and the list
    // is left holding only the server that answered.
    testsupport::ClosedPort refused1("127.0.0.2");
    testsupport::ClosedPort refused2("127.0.0.3");
    UseSettings({ refused1.HostPort(), refused2.HostPort(), timeServer_->HostPort() });
    const auto form = MakeForm(kTwoRows, "127.0.0.5");
    Choose(*form, 2);
    form->Edit2->setText("10.0.0.9");
    Type(form->Edit3, "4711");
    ASSERT_TRUE(form->Button1->isEnabled());
    // A start makes exactly one fresh IP lookup for the header's "Own Internet IP" line.
    const int lookupsBefore = ipLookups_;
    form->Button1->click();

    // Every header line is prefixed "s: "; with two rows the header has 11 lines.
    const std::string date = ActualTimeOf(serverTime_).text;
    const std::vector<std::string> expected {
        "s: Log start - " + date,
        "s: NTP-Server: " + timeServer_->HostPort(),
        "s: Version: 1.8",
        "s: Mode: default",
        "s: Language: International",
        "s: Match-ID: 4711",
        "s: Opponent IP: 10.0.0.9",
        "s: Adapter #1: " + kTwoRows[0],
        "s: Adapter #2: " + kTwoRows[1],
        "s: Chosen Adapter: #2 *** Adapter chosen MANUALLY ***",
        "s: Own Internet IP: 127.0.0.5",
    };
    EXPECT_EQ(TempLogLines(), expected);
    EXPECT_EQ(ipLookups_, lookupsBefore + 1);
    EXPECT_EQ(form->timeservers, std::vector<std::string> { timeServer_->HostPort() });
    EXPECT_EQ(form->clocktime, "20:15:30");
    EXPECT_EQ(form->elapsedtime, "00:00:00");
    // The log file name is the Match-ID followed by "_1.pgr".
    EXPECT_EQ(form->log().logfilename, "4711_1.pgr");
    EXPECT_EQ(Text(form->Label4->text()), "Running");
    EXPECT_FALSE(form->ListBox1->isEnabled());
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_TRUE(form->Edit3->isEnabled());
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    // With no override, all three measuring timers run every 30000 ms.
    for (QTimer* timer : { form->Timerping, form->Timerprozesse, form->Timerbandwidth })
        EXPECT_TRUE(timer->isActive() && timer->interval() == 30000) << Text(timer->objectName());
    EXPECT_TRUE(form->Timerzeit->isActive());
    EXPECT_EQ(form->Timerzeitupdate->interval(), 180000);
    EXPECT_TRUE(form->Timerzeitupdate->isActive());
    EXPECT_TRUE(form->Timer2->isActive());

    // The clock timers.
    form->Timer2Timer();
    EXPECT_EQ(Text(form->Label5->text()), "00:00:01");
    // Timerzeit advances the clock locally by one second, and TimerzeitupdateTimer re-reads the
    // server, which still reports 20:15:30.
    form->TimerzeitTimer();
    EXPECT_EQ(form->clocktime, "20:15:31");
    form->TimerzeitupdateTimer();
    EXPECT_EQ(form->clocktime, "20:15:30");

    // The Match-ID stays editable; a second start resumes the same log.
    form->Edit3->clear();
    Type(form->Edit3, "4712");
    ASSERT_TRUE(form->Button1->isEnabled());
    form->Button1->click();
    const auto lines = TempLogLines();
    // A resume appends a second header of the same length whose first line reads "Log resume"
    // instead of "Log start".
    ASSERT_EQ(lines.size(), 2 * expected.size());
    EXPECT_EQ(lines[expected.size()], "s: Log resume - " + date);
    // The file name follows the new Match-ID.
    EXPECT_EQ(form->log().logfilename, "4712_1.pgr");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MonitorFormTest, AbortClosesTheLogAndResetsTheForm)
{
    const auto form = MakeForm(kTwoRows, "127.0.0.5");
    Choose(*form, 1);
    form->Edit2->setText("10.0.0.9");
    Type(form->Edit3, "4711");
    form->Button1->click();
    ASSERT_TRUE(std::filesystem::exists(TempLog()));
    // One tick of Timer2 makes the elapsed time 00:00:01, and the label keeps showing it after the
    // abort.
    form->Timer2Timer();
    form->Button3->click();

    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_TRUE(form->ListBox1->isEnabled());
    EXPECT_TRUE(form->ListBox1->selectedItems().isEmpty());
    EXPECT_TRUE(form->Edit2->isEnabled());
    // The opponent field goes back to the placeholder IP, which the start rule rejects.
    EXPECT_EQ(Text(form->Edit2->text()), "192.168.0.1");
    EXPECT_EQ(Text(form->Edit3->text()), "");
    EXPECT_EQ(form->chosenadapter, 0);
    EXPECT_EQ(Text(form->Label4->text()), "Inactive");
    EXPECT_EQ(Text(form->Label5->text()), "00:00:01");
    for (QTimer* timer : { form->Timer2, form->Timerping, form->Timerprozesse, form->Timerbandwidth, form->Timerzeit,
             form->Timerzeitupdate })
        EXPECT_FALSE(timer->isActive()) << Text(timer->objectName());
    // The temporary log is gone, and its contents are now in 4711_1.pgr, which is read back with
    // the LogPassword setting.
    EXPECT_FALSE(std::filesystem::exists(TempLog()));
    const auto lines = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
    // That is the 11 header lines, the abort line, and one line after it.
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines.front(), "s: Log start - " + ActualTimeOf(serverTime_).text);
    EXPECT_EQ(lines[lines.size() - 2], "s: Log aborted - " + ActualTimeOf(serverTime_).text);

    // The inputs must be entered again before the button comes back.
    Type(form->Edit3, "4711");
    // The adapter choice is cleared and the opponent field holds the placeholder again, so typing
    // the ID alone is not enough.
    EXPECT_FALSE(form->Button1->isEnabled());
}

TEST_F(MonitorFormTest, AbortPutsBackTheAutomaticChoice)
{
    // Row B holds the own IP, so row 2 is chosen automatically.
    const std::vector<std::string> rows { "A --- 192.168.1.20", "B --- 127.0.0.5", "C --- 10.0.0.1" };
    const auto form = MakeForm(rows, "127.0.0.5");
    ASSERT_EQ(form->chosenadapter, 2);
    ASSERT_TRUE(form->autoadapter);
    form->Edit2->setText("10.0.0.9");
    Type(form->Edit3, "4711");
    form->Button1->click();
    // With three rows, index 10 is the chosen-adapter line: 0 start, 1 server, 2 version, 3 mode,
    // 4 language, 5 Match-ID, 6 opponent, 7–9 adapters.
    ASSERT_EQ(TempLogLines().at(10), "s: Chosen Adapter: #2 *** Adapter chosen AUTOMATICALLY ***");
    form->Button3->click();

    // Abort puts the automatic choice back instead of clearing it, so re-entering the inputs turns
    // Start on again.
    EXPECT_EQ(form->chosenadapter, 2);
    EXPECT_TRUE(form->ListBox1->item(1)->isSelected());
    form->Edit2->setText("10.0.0.9");
    Type(form->Edit3, "4711");
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(MonitorFormTest, CloseToolEndsTheLogAsFinished)
{
    const auto form = MakeForm(kTwoRows);
    StartRun(*form, "99");
    // Button4 hides the window and closes the log with a "finished" line instead of "aborted".
    form->Button4->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(std::filesystem::exists(TempLog()));
    const auto lines = ReadLogFile((folder_ / "99_1.pgr").string(), platform::settings::Get("LogPassword"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "s: Log finished - " + ActualTimeOf(serverTime_).text);
}

// Every time server failing, at the start or in the middle of a run: every
// timer stops, the box is shown, and the program ends. A run cut off in the
// middle leaves its temporary log whole and unclosed, so that the next start
// resumes it; a start without the clock never began and wrote nothing.
TEST_F(MonitorFormTest, EveryTimeServerFailingEndsTheProgramWithoutClosingTheLog)
{
    struct Case {
        const char* name;
        bool midRun;
    };
    for (const Case& c : { Case { "at the start", false }, Case { "in the middle of a run", true } }) {
        SCOPED_TRACE(c.name);
        // Each case starts with no temporary log and no recorded boxes.
        std::filesystem::remove(TempLog());
        boxes_.clear();
        // Recreated because the mid-run case resets it.
        timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", serverTime_);
        testsupport::ClosedPort refused1("127.0.0.2");
        // It accepts the connection but replies with only two bytes, so its reading fails; it
        // still stays in the server list.
        testsupport::TimeServer twoBytes("127.0.0.3", std::string("\x01\x02", 2));
        if (c.midRun)
            UseSettings({ timeServer_->HostPort() }, { { "ClockUpdateIntervalMs", "1000" } });
        else
            UseSettings({ refused1.HostPort(), twoBytes.HostPort() });
        const auto form = MakeForm(kTwoRows);
        StartRun(*form);
        if (c.midRun) {
            ASSERT_TRUE(boxes_.empty());
            timeServer_.reset(); // its port now refuses: the clock's next reading fails
        }

        // The program ends as soon as its message loop runs (in the middle of
        // a run, after the clock's reading at its next tick).
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        QCoreApplication::processEvents(); // the closing's own request to end, outside the loop
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Error");
        EXPECT_EQ(boxes_[0].text, "Atomic clock(s) offline! Pingrove doesn\u00B4t work without them");
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
        // Terminated() reports the program's ending without the test process itself exiting.
        EXPECT_TRUE(form->Terminated());
        for (QTimer* timer : { form->Timerzeit, form->Timerping, form->Timerbandwidth, form->Timer1, form->Timer2,
                 form->Timerprozesse, form->Timerupdate, form->Timerzeitupdate })
            EXPECT_FALSE(timer->isActive()) << Text(timer->objectName());
        EXPECT_EQ(form->clocktime, "");
        if (!c.midRun) {
            EXPECT_EQ(form->timeservers, std::vector<std::string> { twoBytes.HostPort() });
        }

        // Neither case produces a .pgr file, because the log is never closed.
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            EXPECT_NE(entry.path().extension(), ".pgr") << entry.path();
        if (!c.midRun) {
            EXPECT_FALSE(std::filesystem::exists(TempLog()));
            continue;
        }
        // The temporary log holds the whole header, line for line, and no
        // final line.
        const std::string bytes = testsupport::ReadWholeFile(TempLog().string());
        // A trailing CRLF shows the last header line was written in full.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        const auto lines = TempLogLines();
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines.front(), "s: Log start - " + ActualTimeOf(serverTime_).text);
        EXPECT_EQ(lines.back(), "s: Own Internet IP: 127.0.0.5");
    }
}

TEST_F(MonitorFormTest, ConsentPrompt)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        BoxAnswer answer;
        bool prompted;
        std::string after;
        bool ends;
    };
    // Only the exact stored text "Accepted" skips the prompt; "accepted" in lower case prompts
    // again. The answer is stored as Accepted or Declined, and No ends the program.
    const Case cases[] = {
        { "accepted before", "Accepted", BoxAnswer::No, false, "Accepted", false },
        { "no value, yes", std::nullopt, BoxAnswer::Yes, true, "Accepted", false },
        { "no value, no", std::nullopt, BoxAnswer::No, true, "Declined", true },
        { "declined before, yes", "Declined", BoxAnswer::Yes, true, "Accepted", false },
        { "other text, no", "accepted", BoxAnswer::No, true, "Declined", true },
    };
    using platform::registry::Hive;
    using platform::registry::Key;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes every stored value, including the consent written in SetUp.
        std::filesystem::remove_all(folder_ / "registry");
        if (c.stored) {
            ASSERT_TRUE(Key::Create(Hive::LocalMachine, kConsentKey)->WriteString(kConsentValue, *c.stored));
        }
        boxes_.clear();
        answers_ = { c.answer };
        const auto form = MakeForm(kTwoRows);
        // Identified by its caption, because other boxes may come after the prompt.
        const bool prompted = !boxes_.empty() && boxes_[0].caption == "Pingrove - Important Notice - License Agreement";
        EXPECT_EQ(prompted, c.prompted);
        if (prompted) {
            EXPECT_EQ(boxes_[0].buttons, BoxButtons::YesNo);
            EXPECT_EQ(boxes_[0].icon, BoxIcon::Warning);
            EXPECT_NE(boxes_[0].text.find("*** THIS MESSAGE WILL ONLY BE SHOWN ONCE - READ IT CAREFULLY ***"),
                std::string::npos);
        }
        EXPECT_EQ(Key::Open(Hive::LocalMachine, kConsentKey)->ReadString(kConsentValue), c.after);
        EXPECT_EQ(form->Terminated(), c.ends);
    }
}

TEST_F(MonitorFormTest, HelpAndAboutBoxesShowTheirLines)
{
    const auto form = MakeForm(kTwoRows);
    // The three buttons' boxes are recorded in this order, as boxes_[0], [1] and [2].
    form->Button6->click();
    form->Button2->click();
    form->Button5->click();
    ASSERT_EQ(boxes_.size(), 3u);
    for (const auto& box : boxes_) {
        EXPECT_EQ(box.caption, "Pingrove - Version: 1.8 - International");
        EXPECT_EQ(box.buttons, BoxButtons::Ok);
        // Lines are joined with LF only.
        EXPECT_EQ(box.text.find('\r'), std::string::npos);
    }
    EXPECT_EQ(boxes_[0].text,
        "If the \"Start monitoring\" button remains disabled\nit might be because you have not\n"
        "chosen your internet adapter or\nyou have not entered a valid IP address.\n\n"
        "A valid IP address contains 3 dots (.) and\nONLY numbers!\n\n"
        "Another reason might be that you entered the\n"
        "IP \"192.168.0.1\" because this IP is blocked for example!");
    // rfind with position 0 serves as a starts-with check.
    EXPECT_EQ(boxes_[1].text.rfind("If you have got a router\n", 0), 0u);
    EXPECT_EQ(boxes_[2].text.rfind("At first you will only find some contact-information here ;)\n\n", 0), 0u);
}

TEST_F(MonitorFormTest, LinksClipboardAndIrcCommand)
{
    std::vector<std::vector<std::string>> pokes;
    FormSeams seams;
    // An empty adapter list is enough here; only the IP matters for these actions.
    seams.adapters = [] { return std::vector<AdapterRow> {}; };
    std::string ownIp = "127.0.0.5";
    seams.internetIp = [&ownIp] { return ownIp; };
    seams.logtempfile = TempLog();
    seams.ddePoke = [&pokes](const std::string& service, const std::string& topic, const std::string& item,
                        const std::string& text) {
        pokes.push_back({ service, topic, item, text });
        return true;
    };
    TForm1 form(std::move(seams));

    // A release at (2, 2) on the label and on the image each open the MonitorLeagueSite address
    // with a trailing slash added.
    QMouseEvent press(
        QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Label2, &press);
    QApplication::sendEvent(form.Image1, &press);
    EXPECT_EQ(opened_, (std::vector<std::string> { "http://127.0.0.9:1/", "http://127.0.0.9:1/" }));

    // Copies the IP shown in Edit1.
    form.Button8->click();
    EXPECT_EQ(Text(QGuiApplication::clipboard()->text()), "127.0.0.5");

    // Sends the IP as a command to mIRC via the ddePoke seam.
    form.Button7->click();
    ASSERT_EQ(pokes.size(), 1u);
    EXPECT_EQ(pokes[0], (std::vector<std::string> { "mIRC", "COMMAND", "COMMAND", "//msg $active My IP: 127.0.0.5" }));
    // Texts that are not a plain IP are sent nowhere and show no box, so the poke count stays at
    // 1.
    for (const char* unsafe : { "1.2.3.4 | //quit", "$ip", "<b>1.2.3.4</b>" }) {
        form.Edit1->setText(unsafe);
        form.Button7->click();
    }
    EXPECT_EQ(pokes.size(), 1u);
    EXPECT_TRUE(boxes_.empty());
}

} // namespace
} // namespace lagmonitor::testing

namespace lagmonitor::testing {
namespace {

TEST_F(MonitorFormTest, TrayIconCarriesTheTipAndOnlyALeftClickRestores)
{
    const auto form = MakeForm({ "A --- 192.168.1.20", "B --- 10.1.1.2" });
    form->show();
    // Hides the window and shows the tray icon.
    form->minimizetotray();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->InTray());
    EXPECT_TRUE(form->TrayIcon->isVisible());
    // The tip holds the name and version without the language part.
    EXPECT_EQ(form->TrayIcon->toolTip().toStdString(), "Pingrove - Version: 1.8");
    // Only Trigger restores the window; Context, MiddleClick and DoubleClick leave it hidden.
    for (const auto reason : { QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::DoubleClick }) {
        form->TrayClick(reason);
        EXPECT_FALSE(form->isVisible());
    }
    // The update check leaves a window in the tray where it is.
    form->ShowUnlessInTray();
    EXPECT_FALSE(form->isVisible());
    // Restoring also hides the tray icon again.
    form->TrayClick(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->TrayIcon->isVisible());
    EXPECT_FALSE(form->InTray());
}

} // namespace
} // namespace lagmonitor::testing

namespace lagmonitor::testing {
namespace {

// A close that fails keeps the window and the run: the measuring goes on
// into the same temporary log until a close succeeds, and the log file then
// ends in the digest of everything.
TEST_F(MonitorFormTest, ALogThatCannotBeClosedKeepsTheWindowAndTheRun)
{
    // One-second measuring puts new log lines in reach of the 5000 ms wait.
    UseSettings({}, { { "MeasureIntervalMs", "1000" } });
    struct Case {
        const char* name;
        bool abort;
    };
    for (const Case& c : { Case { "close tool", false }, Case { "abort", true } }) {
        SCOPED_TRACE(c.name);
        // The log file goes to the current folder; one that is gone takes no file.
        const std::filesystem::path gone = folder_ / "gone";
        std::filesystem::create_directories(gone);
        // The folder is made current and then deleted, so the close cannot create its log file.
        std::filesystem::current_path(gone);
        boxes_.clear();
        const auto form = MakeForm({ "Only Adapter --- 192.168.1.20" });
        StartRun(*form);
        std::filesystem::remove(gone);
        const auto end = [&] {
            if (c.abort)
                form->Button3->click();
            else
                form->Button4->click();
        };
        end();

        // The failed close shows a single error box and leaves the run as it was.
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Text(form->Label4->text()), "Running");
        EXPECT_TRUE(form->Button3->isEnabled());
        EXPECT_EQ(form->chosenadapter, 1);
        for (QTimer* timer : { form->Timerping, form->Timerprozesse, form->Timerbandwidth, form->Timerzeit,
                 form->Timerzeitupdate, form->Timer2 })
            EXPECT_TRUE(timer->isActive()) << Text(timer->objectName());
        // The run is measured on, after the failed close's final lines.
        const auto measuredAfterFailedClose = [&] {
            const auto lines = TempLogLines();
            // Finds the last "h: " digest line counting from the end, then looks for any "f: "
            // line after it; for [..., "h: x", "f: y"] this is true, which shows measuring went on
            // after the failed close.
            const auto digest = std::find_if(
                lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("h: ", 0) == 0; });
            return digest != lines.rend()
                && std::any_of(lines.rbegin(), digest, [](const std::string& l) { return l.rfind("f: ", 0) == 0; });
        };
        ASSERT_TRUE(WaitUntil(measuredAfterFailedClose, 5000));

        // With the folder back, the next close succeeds.
        std::filesystem::current_path(folder_);
        boxes_.clear();
        end();
        EXPECT_TRUE(boxes_.empty());
        EXPECT_FALSE(std::filesystem::exists(TempLog()));
        const auto lines = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
        const std::string word = c.abort ? "s: Log aborted - " : "s: Log finished - ";
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], word + ActualTimeOf(serverTime_).text);
        EXPECT_EQ(lines.back().rfind("h: ", 0), 0u);
        // The failed close's final line stays in the temporary log and is copied too, so the same
        // end line appears twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), word + ActualTimeOf(serverTime_).text), 2);
        if (c.abort)
            EXPECT_EQ(Text(form->Label4->text()), "Inactive");
        else
            EXPECT_FALSE(form->isVisible());
        // Removed so the next case's log gets the same name afresh.
        std::filesystem::remove(folder_ / "4711_1.pgr");
    }
}

// An Abort or a Close while a start waits for the IP page (which handles
// window messages) takes effect once the header is whole: the log file
// holds the whole header, and no run is left half started.
TEST_F(MonitorFormTest, AbortOrCloseDuringTheStartWaitsForTheWholeHeader)
{
    // The pump runs Qt events while the start waits, so the single-shot press below can fire
    // during the wait.
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });
    struct Case {
        const char* name;
        std::function<void(TForm1&)> press;
        const char* word;
    };
    const Case cases[] = {
        { "abort", [](TForm1& form) { form.Button3->click(); }, "s: Log aborted - " },
        { "close tool", [](TForm1& form) { form.Button4->click(); }, "s: Log finished - " },
        { "close box", [](TForm1& form) { form.close(); }, "s: Log finished - " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSeams seams;
        seams.adapters = [] {
            return std::vector<AdapterRow> { { "A --- 192.168.1.20", 0 }, { "B --- 10.1.1.2", 0 } };
        };
        // The real lookup with a 1500 ms limit; a silent page makes it give up, and the header
        // then reads "n/a".
        seams.internetIp = [] { return getinternetip(1500); };
        seams.logtempfile = TempLog();
        // The page answers during start-up, then falls silent only for the start.
        web_->SetSilent(false);
        TForm1 form(std::move(seams));
        form.show();
        Choose(form, 1);
        form.Edit2->setText("10.0.0.9");
        Type(form.Edit3, "4711");
        web_->SetSilent(true); // the IP page now keeps the start waiting
        // Fires 300 ms into the start's wait for the IP page.
        QTimer::singleShot(300, &form, [&] { c.press(form); });
        form.Button1->click();

        EXPECT_FALSE(std::filesystem::exists(TempLog()));
        const auto lines = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
        // That is the 11 header lines, the end line, and one line after it.
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[0], "s: Log start - " + ActualTimeOf(serverTime_).text);
        EXPECT_EQ(lines[10], "s: Own Internet IP: n/a");
        EXPECT_EQ(lines[11], c.word + ActualTimeOf(serverTime_).text);
        for (QTimer* timer : { form.Timerping, form.Timerprozesse, form.Timerbandwidth, form.Timerzeit,
                 form.Timerzeitupdate, form.Timer1 })
            EXPECT_FALSE(timer->isActive()) << Text(timer->objectName());
        // Abort keeps the window open but inactive; both closing paths hide it.
        if (std::string(c.word) == "s: Log aborted - ") {
            EXPECT_EQ(Text(form.Label4->text()), "Inactive");
            EXPECT_FALSE(form.Button3->isEnabled());
            EXPECT_FALSE(form.Timer2->isActive());
        } else {
            EXPECT_FALSE(form.isVisible());
        }
        std::filesystem::remove(folder_ / "4711_1.pgr");
    }
    // Put back so later tests run without the pump.
    platform::SetMessagePump({});
}

// The intervals of a run may be shortened by the settings file, down to a
// second, but never stretched.
TEST_F(MonitorFormTest, TheSettingsFileMayOnlyShortenTheRunsIntervals)
{
    struct Case {
        const char* measure;
        const char* clock;
        int measureMs;
        int clockMs;
    };
    // Only values from 1000 up to the default are taken: "2000" and "1000" apply, while "999",
    // "0", "180001", "-5", "2000x", an empty value and an overflowing number all fall back to
    // 30000 and 180000.
    const Case cases[] = {
        { "2000", "1000", 2000, 1000 },
        { "30000", "180000", 30000, 180000 },
        { "86400000", "180001", 30000, 180000 },
        { "999", "0", 30000, 180000 },
        { "-5", "2000x", 30000, 180000 },
        { "99999999999999999999", "", 30000, 180000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.measure) + " / " + c.clock);
        // Removed so each start writes a fresh log instead of resuming one.
        std::filesystem::remove(TempLog());
        UseSettings({}, { { "MeasureIntervalMs", c.measure }, { "ClockUpdateIntervalMs", c.clock } });
        const auto form = MakeForm(kTwoRows);
        StartRun(*form);
        for (QTimer* timer : { form->Timerping, form->Timerprozesse, form->Timerbandwidth })
            EXPECT_EQ(timer->interval(), c.measureMs) << Text(timer->objectName());
        EXPECT_EQ(form->Timerzeitupdate->interval(), c.clockMs);
        for (QTimer* timer : { form->Timerping, form->Timerprozesse, form->Timerbandwidth, form->Timerzeitupdate })
            timer->stop();
    }
}

} // namespace
} // namespace lagmonitor::testing

namespace lagmonitor::testing {
namespace {

TEST_F(MonitorFormTest, TheBandwidthTickLeavesARunningBurstRunning)
{
    const auto form = MakeForm({ "A --- 192.168.1.20", "B --- 10.1.1.2" });
    // A bandwidth tick starts the Timer1 burst.
    form->TimerbandwidthTimer();
    ASSERT_TRUE(form->Timer1->isActive());
    // Lets 600 ms pass while processing events, since the condition is never met.
    WaitUntil([] { return false; }, 600);
    const int left = form->Timer1->remainingTime();
    form->TimerbandwidthTimer();
    // A second tick during the burst does not restart it: the remaining time has not grown back.
    EXPECT_LE(form->Timer1->remainingTime(), left);
    form->Timer1->stop();
}

} // namespace
} // namespace lagmonitor::testing

namespace lagmonitor::testing {
namespace {

// A registry that cannot be written: the prompt is shown, and the answer that
// cannot be stored ends the start-up there, as a failed adapter query does.
TEST_F(MonitorFormTest, AConsentThatCannotBeStoredEndsTheStartUp)
{
    for (const BoxAnswer answer : { BoxAnswer::Yes, BoxAnswer::No }) {
        SCOPED_TRACE(answer == BoxAnswer::Yes ? "yes" : "no");
        std::filesystem::remove_all(folder_ / "registry");
        // A file put where the registry folder should be makes every registry write fail.
        std::ofstream(folder_ / "registry") << "not a folder";
        boxes_.clear();
        answers_ = { answer };
        ipLookups_ = 0;
        const auto form = MakeForm(kTwoRows);
        // The prompt comes first, then an error box for the answer that could not be stored.
        ASSERT_EQ(boxes_.size(), 2u);
        EXPECT_EQ(boxes_[0].caption, "Pingrove - Important Notice - License Agreement");
        EXPECT_EQ(boxes_[1].icon, BoxIcon::Error);
        EXPECT_EQ(Text(form->windowTitle()), "Form1");
        // Start-up stops before listing adapters or looking up the IP.
        EXPECT_EQ(form->ListBox1->count(), 0);
        EXPECT_EQ(ipLookups_, 0);
        EXPECT_FALSE(form->Timerupdate->isActive());
        // Only a No ends the program; a Yes that could not be stored still stops start-up but does
        // not end it.
        EXPECT_EQ(form->Terminated(), answer == BoxAnswer::No);
    }
    // Removes the blocking file so the registry can be used again.
    std::filesystem::remove(folder_ / "registry");
}

} // namespace
} // namespace lagmonitor::testing
