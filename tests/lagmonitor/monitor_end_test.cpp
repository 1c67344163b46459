// The ways a run ends badly, through the shown window: every time server
// gone at the run's start or close, a box shown after the program was told
// to end, and a start whose header cannot be written.
#include "monitor_form_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <regex>

#include "lagmonitor/core/log_decoder.h"
#include "lagmonitor/measure/internet_ip.h"
#include "lagmonitor/rules/consent.h"
#include "lagmonitor/rules/message_texts.h"
#include "platform/message_pump.h"
#include "platform/settings.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/servers/loopback_listener.h"

namespace lagmonitor::testing {
namespace {

using platform::forms::BoxIcon;

const std::vector<std::string> kTwoRows { "Fast Ethernet Adapter --- 192.168.1.20", "Wireless Adapter --- 10.1.1.2" };
const std::string kClocksOffline = "Atomic clock(s) offline! Pingrove doesn\u00B4t work without them";

std::string Text(const QString& text)
{
    return text.toStdString();
}

// Runs the program's message loop until it ends (at most 20 s); its status.
int RunUntilTheProgramEnds()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(20000);
    return QCoreApplication::exec();
}

// The temporary log as the next start finds it: whole lines, each ended by
// CR LF, each read back.
::testing::AssertionResult WholeLines(const std::filesystem::path& log, const std::vector<std::string>& lines)
{
    const std::string bytes = testsupport::ReadWholeFile(log);
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        return ::testing::AssertionFailure() << "the log does not end in CR LF";
    for (const std::string& line : lines)
        if (line == "<undecodable>")
            return ::testing::AssertionFailure() << "a line of the log cannot be read";
    return ::testing::AssertionSuccess();
}

// A time server that tells the time to its first caller only: every later
// connection gets two bytes and is closed.
class TellingOnce {
public:
    TellingOnce(std::string address, std::time_t when)
        : bytes_(testsupport::TimeServer::Bytes(when))
        , listener_(std::move(address), [this](int fd) {
            std::lock_guard lock(mutex_);
            testsupport::WriteAll(fd, told_ ? std::string("\x01\x02", 2) : bytes_);
            told_ = true;
            ::close(fd);
        })
    {
    }
    std::string HostPort() const { return listener_.HostPort(); }

private:
    const std::string bytes_;
    std::mutex mutex_;
    bool told_ = false;
    testsupport::LoopbackListener listener_; // last: its thread stops first
};

class MonitorEndTest : public MonitorFormTest {
protected:
    // The two adapter rows, the own IP from internetIp, the temporary log at log.
    static FormSeams TwoRowSeams(std::function<std::string()> internetIp, const std::filesystem::path& log)
    {
        FormSeams seams;
        seams.adapters = [] { return std::vector<AdapterRow> { { kTwoRows[0], 0 }, { kTwoRows[1], 0 } }; };
        seams.internetIp = std::move(internetIp);
        seams.logtempfile = log;
        return seams;
    }

    // A window whose own IP comes from the league's IP page, which lets
    // window messages in while it is awaited.
    std::unique_ptr<TForm1> MakeWaitingForm()
    {
        return std::make_unique<TForm1>(TwoRowSeams([] { return getinternetip(1500); }, TempLog()));
    }

    void ExpectNoLogFile()
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            EXPECT_NE(entry.path().extension(), ".pgr") << entry.path();
    }

    // The clock's box, alone, and the program's end once its loop runs.
    void ExpectTheClockBoxAndTheEnd(TForm1& form)
    {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Error");
        EXPECT_EQ(boxes_[0].text, kClocksOffline);
        EXPECT_TRUE(form.Terminated());
        EXPECT_EQ(RunUntilTheProgramEnds(), 0);
        EXPECT_EQ(boxes_.size(), 1u);
    }

    // No run going, the inputs as after Abort.
    static void ExpectNoRun(TForm1& form)
    {
        for (QTimer* timer : { form.Timerping, form.Timerprozesse, form.Timerbandwidth, form.Timer1, form.Timerzeit,
                 form.Timerzeitupdate, form.Timer2 })
            EXPECT_FALSE(timer->isActive()) << Text(timer->objectName());
        EXPECT_EQ(Text(form.Label4->text()), "Inactive");
        EXPECT_FALSE(form.Button1->isEnabled());
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_TRUE(form.ListBox1->isEnabled());
        EXPECT_TRUE(form.ListBox1->selectedItems().isEmpty());
        EXPECT_TRUE(form.Edit2->isEnabled());
        EXPECT_EQ(Text(form.Edit2->text()), "192.168.0.1");
        EXPECT_EQ(Text(form.Edit3->text()), "");
        EXPECT_EQ(form.chosenadapter, 0);
    }
};

// Every time server gone when the run is closed (by Abort, "Close tool" or
// the close box, at once or held back during a start): the clock's box, then
// the program ends without closing the log. The temporary log keeps the
// whole header and no final line, and the next start resumes it into a log
// file the league reads whole.
TEST_F(MonitorEndTest, EveryTimeServerGoneAtTheCloseLeavesTheLogForTheNextStart)
{
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });
    struct Case {
        const char* name;
        std::function<void(TForm1&)> press;
        bool duringStart;
    };
    const auto abort = [](TForm1& form) { form.Button3->click(); };
    const auto closeTool = [](TForm1& form) { form.Button4->click(); };
    const auto closeBox = [](TForm1& form) { form.close(); };
    const Case cases[] = {
        { "abort", abort, false },
        { "close tool", closeTool, false },
        { "close box", closeBox, false },
        { "abort during the start", abort, true },
        { "close tool during the start", closeTool, true },
        { "close box during the start", closeBox, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TempLog());
        boxes_.clear();
        timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", serverTime_);
        testsupport::TimeServer twoBytes("127.0.0.3", std::string("\x01\x02", 2));
        UseSettings({ timeServer_->HostPort(), twoBytes.HostPort() });
        const std::string ownIp = c.duringStart ? "n/a" : "127.0.0.5";
        {
            web_->SetSilent(false);
            const auto form = c.duringStart ? MakeWaitingForm() : MakeForm(kTwoRows);
            if (c.duringStart) {
                web_->SetSilent(true); // the IP page keeps the start waiting
                QTimer::singleShot(300, form.get(), [&] {
                    timeServer_.reset();
                    c.press(*form);
                });
                StartRun(*form);
            } else {
                StartRun(*form);
                ASSERT_TRUE(boxes_.empty());
                timeServer_.reset(); // the first refuses, the second sends two bytes and closes
                c.press(*form);
            }
            ASSERT_NO_FATAL_FAILURE(ExpectTheClockBoxAndTheEnd(*form));
        }

        ExpectNoLogFile();
        const auto lines = TempLogLines();
        EXPECT_TRUE(WholeLines(TempLog(), lines));
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines.back(), "s: Own Internet IP: " + ownIp);

        // The next start, with a time server back, resumes the log.
        web_->SetSilent(false);
        timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", serverTime_);
        UseSettings();
        const auto next = MakeForm(kTwoRows);
        StartRun(*next);
        next->Button4->click();
        const std::string date = ActualTimeOf(serverTime_).text;
        const auto log = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
        ASSERT_EQ(log.size(), 24u);
        EXPECT_EQ(log[0], "s: Log start - " + date);
        EXPECT_EQ(log[10], "s: Own Internet IP: " + ownIp);
        EXPECT_EQ(log[11], "s: Log resume - " + date);
        EXPECT_EQ(log[22], "s: Log finished - " + date);
        EXPECT_EQ(log[23].rfind("h: ", 0), 0u);
        std::filesystem::remove(folder_ / "4711_1.pgr");
    }
    platform::SetMessagePump({});
}

// The clock lost at the start (each server sends two bytes and closes, at
// the start's first reading or between its two): the box, the program ends,
// and the run never began: no log file, and the temporary log is not written
// (one that an earlier run left stays byte for byte). The next start, with a
// time server back, gives a log file the league reads whole, every start and
// resume line dated.
TEST_F(MonitorEndTest, TheClockLostAtTheStartWritesNothingAndTheNextStartIsDated)
{
    struct Case {
        const char* name;
        bool answersOnce; // the first server tells the first reading
        bool earlierLog;
    };
    const Case cases[] = {
        { "lost at the first reading", false, false },
        { "lost at the first reading, an earlier run's log left", false, true },
        { "lost between the two readings", true, false },
        { "lost between the two readings, an earlier run's log left", true, true },
    };
    const std::string date = ActualTimeOf(serverTime_).text;
    const std::regex dated("s: Log (start|resume|finished) - .+ \\d\\d:\\d\\d:\\d\\d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TempLog());
        boxes_.clear();
        std::vector<std::string> earlierLines;
        if (c.earlierLog) {
            LogWriter earlier(TempLog(), [] { return std::string("19:00:30"); });
            earlier.addtofile("Log start - 15.04.2007 19:00:00", "s: ");
            earlier.addtofile("A.exe - b.exe - ", "f: ");
            earlierLines = { "s: Log start - 15.04.2007 19:00:00", "f: 19:00:30 - A.exe - b.exe - " };
        }
        const std::string before = c.earlierLog ? testsupport::ReadWholeFile(TempLog()) : std::string();

        testsupport::TimeServer twoBytes("127.0.0.3", std::string("\x01\x02", 2));
        testsupport::TimeServer twoBytesToo("127.0.0.6", std::string("\x01\x02", 2));
        TellingOnce once("127.0.0.7", serverTime_);
        UseSettings({ c.answersOnce ? once.HostPort() : twoBytes.HostPort(), twoBytesToo.HostPort() });
        {
            const auto form = MakeForm(kTwoRows);
            StartRun(*form);
            ASSERT_NO_FATAL_FAILURE(ExpectTheClockBoxAndTheEnd(*form));
        }
        ExpectNoLogFile();
        if (c.earlierLog)
            EXPECT_EQ(testsupport::ReadWholeFile(TempLog()), before);
        else
            EXPECT_FALSE(std::filesystem::exists(TempLog())) << TempLogLines().front();

        // The next start, with the clock answering.
        UseSettings();
        const auto next = MakeForm(kTwoRows);
        StartRun(*next);
        next->Button4->click();
        EXPECT_EQ(boxes_.size(), 1u);
        const auto log = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
        ASSERT_EQ(log.size(), earlierLines.size() + 13);
        for (std::size_t i = 0; i < earlierLines.size(); ++i)
            EXPECT_EQ(log[i], earlierLines[i]);
        const std::size_t header = earlierLines.size();
        EXPECT_EQ(log[header], (c.earlierLog ? "s: Log resume - " : "s: Log start - ") + date);
        EXPECT_EQ(log[header + 10], "s: Own Internet IP: 127.0.0.5");
        EXPECT_EQ(log[header + 11], "s: Log finished - " + date);
        EXPECT_EQ(log.back().rfind("h: ", 0), 0u);
        for (const std::string& line : log)
            EXPECT_TRUE(line.rfind("s: Log ", 0) != 0 || std::regex_match(line, dated)) << line;
        std::filesystem::remove(folder_ / "4711_1.pgr");
    }
}

// The clock lost at an Abort taken between the echoes of a ping series:
// every measuring stops before the box, so the series' later echoes write
// nothing, and the temporary log stays as it was when the box came up.
TEST_F(MonitorEndTest, TheClockLostAtAnAbortDuringAPingSeriesAppendsNothingAfterTheBox)
{
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });
    const auto form = MakeForm(kTwoRows);
    StartRun(*form);
    ASSERT_TRUE(boxes_.empty());
    std::string atTheBox;
    platform::forms::SetBoxHandler([&](const platform::forms::BoxRequest& request) {
        boxes_.push_back(request);
        atTheBox = testsupport::ReadWholeFile(TempLog());
        return platform::forms::BoxAnswer::Ok;
    });
    timeServer_.reset(); // its port now refuses
    // Pressed in the window's messages that the series lets in after its
    // first echo.
    QTimer::singleShot(0, form.get(), [&] { form->Button3->click(); });
    form->TimerpingTimer();

    ASSERT_NO_FATAL_FAILURE(ExpectTheClockBoxAndTheEnd(*form));
    ExpectNoLogFile();
    const auto lines = TempLogLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[11].rfind("p: ", 0), 0u) << lines[11];
    EXPECT_EQ(testsupport::ReadWholeFile(TempLog()), atTheBox) << lines.back();
    platform::SetMessagePump({});
}

// Real boxes: each stays until the user answers it, also one shown after
// the program was told to end, and the program ends after the last.
TEST_F(MonitorEndTest, EveryBoxWaitsForItsAnswerAndTheProgramEndsAfterIt)
{
    const std::string adapterError = "Function GetAdaptersInfo. No adapter information exists for the local computer.";
    struct Case {
        const char* name;
        bool declined; // the notice is answered No, and the adapter query fails after it
        std::function<void(TForm1&)> act;
        std::vector<std::string> answered;
    };
    const Case cases[] = {
        { "every server gone at the start", false,
            [this](TForm1& form) {
                timeServer_.reset();
                StartRun(form);
            },
            { kClocksOffline } },
        { "every server gone at the close", false,
            [this](TForm1& form) {
                StartRun(form);
                timeServer_.reset();
                form.Button4->click();
            },
            { kClocksOffline } },
        { "the notice declined, then the adapter query fails", true, {},
            { DisplayLines(ConsentNotice()), DisplayLines(adapterError) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TempLog());
        timeServer_ = testsupport::TimeServer::Telling("127.0.0.4", serverTime_);
        UseSettings();
        std::unique_ptr<TForm1> form;
        if (c.declined)
            std::filesystem::remove_all(folder_ / "registry");
        else
            form = MakeForm(kTwoRows);
        platform::forms::SetBoxHandler({});

        // The user reads each box (it is there on three looks in a row) and
        // presses its button: No to the notice, else OK.
        std::vector<std::string> answered;
        QMessageBox* seen = nullptr;
        int looks = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            looks = box != nullptr && box == seen ? looks + 1 : 0;
            seen = box;
            if (box == nullptr || looks < 3)
                return;
            answered.push_back(Text(box->text()));
            seen = nullptr;
            QAbstractButton* no = box->button(QMessageBox::No);
            (no ? no : box->button(QMessageBox::Ok))->click();
        });
        user.start(20);
        QTimer::singleShot(0, [&] {
            if (!c.declined) {
                c.act(*form);
                return;
            }
            FormSeams seams = TwoRowSeams([] { return std::string("127.0.0.5"); }, TempLog());
            seams.adapters = [adapterError]() -> std::vector<AdapterRow> { throw std::runtime_error(adapterError); };
            form = std::make_unique<TForm1>(std::move(seams));
        });
        EXPECT_EQ(RunUntilTheProgramEnds(), 0);
        EXPECT_EQ(answered, c.answered);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->Terminated());
        ExpectNoLogFile();
        form.reset();
        ASSERT_TRUE(RecordConsent(true));
    }
}

// A start whose header cannot be written (full disk, file-size limit) is no
// run: the timers stop and the inputs are as after Abort, the temporary log
// holds whole lines only, and the next start resumes into it; a close
// instead ends the log under the Match-ID of that start.
TEST_F(MonitorEndTest, AStartWhoseHeaderFailsIsNoRun)
{
    testsupport::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.ready());
    enum class Fault { FullDisk, FileSizeLimit };
    struct Case {
        const char* name;
        Fault fault;
        bool startAgain; // else the window is closed
        const char* reason;
    };
    const Case cases[] = {
        { "full disk, then a new start", Fault::FullDisk, true, "I/O error: No space left on device" },
        { "full disk, then a close", Fault::FullDisk, false, "I/O error: No space left on device" },
        { "file-size limit, then a new start", Fault::FileSizeLimit, true, "I/O error: File too large" },
        { "file-size limit, then a close", Fault::FileSizeLimit, false, "I/O error: File too large" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        const std::filesystem::path tempLog = c.fault == Fault::FullDisk ? disk.Path("windows_pg.dll") : TempLog();
        std::filesystem::remove(tempLog);
        // The lines of an earlier run that was killed, up to near the end of
        // a memory page: the small disk's last free bytes are the rest of it.
        {
            LogWriter earlier(tempLog, [] { return std::string("19:00:00"); });
            earlier.addtofile("Log start - 15.04.2007 19:00:00", "s: ");
            while (std::filesystem::file_size(tempLog) < 4096 - 400)
                earlier.addtofile("A.exe - b.exe - ", "f: ");
        }
        const std::string before = testsupport::ReadWholeFile(tempLog);
        const std::size_t earlierLines = TempLogLines(tempLog).size();

        TForm1 form(TwoRowSeams([] { return std::string("127.0.0.5"); }, tempLog));

        rlimit unlimited {};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fault == Fault::FullDisk) {
            disk.Fill();
        } else {
            // Room for a line or two of the header, not for all of it.
            const rlimit limit { before.size() + 400, unlimited.rlim_max };
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        StartRun(form);
        if (c.fault == Fault::FullDisk)
            disk.Free();
        else
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].icon, BoxIcon::Error);
        EXPECT_EQ(boxes_[0].text, c.reason);
        ExpectNoRun(form);
        EXPECT_EQ(form.log().logfilename, "4711_1.pgr");
        const auto cut = TempLogLines(tempLog);
        EXPECT_TRUE(WholeLines(tempLog, cut));
        ASSERT_GE(cut.size(), earlierLines);
        EXPECT_LT(cut.size(), earlierLines + 11);
        EXPECT_EQ(testsupport::ReadWholeFile(tempLog).substr(0, before.size()), before);

        boxes_.clear();
        const std::string date = ActualTimeOf(serverTime_).text;
        if (c.startAgain) {
            StartRun(form);
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(Text(form.Label4->text()), "Running");
            const auto lines = TempLogLines(tempLog);
            ASSERT_EQ(lines.size(), cut.size() + 11);
            EXPECT_EQ(lines[cut.size()], "s: Log resume - " + date);
            EXPECT_EQ(lines.back(), "s: Own Internet IP: 127.0.0.5");
        }
        form.Button4->click();
        EXPECT_TRUE(boxes_.empty());
        EXPECT_FALSE(std::filesystem::exists(tempLog));
        EXPECT_FALSE(std::filesystem::exists(folder_ / "log1.pgr"));
        const auto log = ReadLogFile((folder_ / "4711_1.pgr").string(), platform::settings::Get("LogPassword"));
        ASSERT_GE(log.size(), cut.size() + 2);
        EXPECT_EQ(log[0], "s: Log start - 15.04.2007 19:00:00");
        EXPECT_EQ(log[log.size() - 2], "s: Log finished - " + date);
        std::filesystem::remove(folder_ / "4711_1.pgr");
    }
}

} // namespace
} // namespace lagmonitor::testing
