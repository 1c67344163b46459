#include "lagmonitor/unit1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <QValidator>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "lagmonitor/artwork.h"
#include "lagmonitor/measure/process_line.h"
#include "lagmonitor/rules/consent.h"
#include "lagmonitor/rules/irc_post.h"
#include "lagmonitor/rules/message_texts.h"
#include "lagmonitor/rules/monitor_clock.h"
#include "lagmonitor/rules/run_header.h"
#include "lagmonitor/rules/start_rule.h"
#include "lagmonitor/rules/update_check.h"
#include "lagmonitor/unit2.h"
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/windows_folder.h"

namespace lagmonitor {
namespace {

using platform::forms::BoxAnswer;
using platform::forms::BoxButtons;
using platform::forms::BoxIcon;
using platform::forms::BoxRequest;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

// A run's interval from the user's settings file: tests may shorten it to
// one second, never stretch it; any other value leaves the run's own.
int IntervalSetting(const char* name, int runInterval)
{
    constexpr long kShortestMs = 1000;
    const std::string text = platform::settings::Get(name);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    const bool number = end != text.c_str() && *end == '\0' && errno == 0;
    return number && value >= kShortestMs && value <= runInterval ? static_cast<int>(value) : runInterval;
}

// The Match-ID field holds digits only, at most sixteen, however they come
// in: typed, pasted, dropped or set by the middle button.
class MatchIdValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return input.isEmpty() || ValidMatchId(input.toStdString()) ? Acceptable : Invalid;
    }
};

} // namespace

void TForm1::FormCreate()
{
    Edit3->setValidator(new MatchIdValidator(Edit3));
    timeservers = BuiltInTimeServers();
    std::filesystem::path tempLog = seams_.logtempfile;
    if (tempLog.empty())
        tempLog = platform::SystemFolder() / kTempLogName;
    log_ = std::make_unique<LogWriter>(tempLog, [this] { return clocktime; });
    const auto writer = [this](const std::string& message, const std::string& prefix) { addtofile(message, prefix); };
    pings_ = std::make_unique<PingSeries>(writer, seams_.pingReplyWaitMs);
    bandwidth_ = std::make_unique<BandwidthMeter>(writer);

    if (!license())
        return; // the answer could not be stored: the start-up ends at the error box
    try {
        adapterRows_ = seams_.adapters();
    } catch (const std::exception& error) {
        // The start-up ends here: no caption, nothing chosen, no update check.
        ErrorBox(error.what());
        return;
    }
    quietSelection_ = true;
    for (const AdapterRow& row : adapterRows_)
        ListBox1->addItem(Q(row.text));
    quietSelection_ = false;

    StatusPanels[0]->setText("Pingrove");
    StatusPanels[1]->setText("Version: 1.8 - International");
    StatusPanels[2]->setText("by Ostrevane for the Varlo league");
    StatusPanels[3]->setText(Q(platform::settings::Get("MonitorContactMail")));
    platform::forms::FitTexts(this);

    setWindowTitle(kCaption);
    QApplication::setApplicationName(kCaption);

    autodetect();
    Edit1->setText(Q(seams_.internetIp()));
    Timerupdate->start();
}

bool TForm1::license()
{
    if (ConsentGiven())
        return true;
    const BoxAnswer answer = platform::forms::ShowBox(
        this, BoxRequest { kConsentCaption, DisplayLines(ConsentNotice()), BoxIcon::Warning, BoxButtons::YesNo });
    const bool accepted = answer == BoxAnswer::Yes;
    const bool stored = RecordConsent(accepted);
    if (!stored)
        ErrorBox("The answer to the notice could not be stored in the registry.");
    // A "No" ends the program even when it could not be stored.
    if (!accepted)
        Terminate();
    return stored;
}

void TForm1::Terminate()
{
    terminated_ = true;
    EndInMainLoop();
}

void TForm1::EndInMainLoop()
{
    // A queued quit would be handled by whatever loop runs next: a box's own
    // loop, which it would close unseen, or the message pump of a handler
    // still at work. The main loop only waits for events once every handler
    // has returned and every box is answered; the program ends there.
    if (endConnection_)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    endConnection_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
        if (QThread::currentThread()->loopLevel() == 1)
            QCoreApplication::exit(0);
    });
}

void TForm1::ErrorBox(const std::string& text)
{
    platform::forms::ShowBox(
        this, BoxRequest { S(QApplication::applicationName()), DisplayLines(text), BoxIcon::Error, BoxButtons::Ok });
}

void TForm1::InformationBox(const std::string& text)
{
    platform::forms::ShowBox(this,
        BoxRequest { S(QApplication::applicationName()), DisplayLines(text), BoxIcon::Information, BoxButtons::Ok });
}

int TForm1::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? 0 : ListBox1->row(selected.front()) + 1;
}

void TForm1::SelectRowQuietly(int row)
{
    quietSelection_ = true;
    ListBox1->clearSelection();
    if (row >= 1 && row <= ListBox1->count()) {
        ListBox1->setCurrentRow(row - 1);
        ListBox1->item(row - 1)->setSelected(true);
    }
    quietSelection_ = false;
}

void TForm1::StartRule()
{
    const std::optional<bool> allowed = StartAllowed(chosenadapter, SelectedRow(), S(Edit2->text()), S(Edit3->text()));
    if (allowed)
        Button1->setEnabled(*allowed);
}

void TForm1::ListBox1Click()
{
    chosenadapter = SelectedRow();
    StartRule();
}

void TForm1::Edit2KeyPress()
{
    StartRule();
}

void TForm1::Edit2Change()
{
    StartRule();
}

void TForm1::Edit3Change()
{
    // The field's validator keeps out everything but digits from the first
    // character on.
    StartRule();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Label2 || watched == Image1) && event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label2)
            Label2Click();
        else
            Image1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::addtofile(const std::string& message, const std::string& prefix)
{
    log_->addtofile(message, prefix);
}

std::optional<ActualTime> TForm1::ReadActualTime()
{
    // Once the program is ending, no server is asked and no second box shown.
    if (terminated_)
        return std::nullopt;
    std::optional<ActualTime> reading = ReadTimeServers(timeservers);
    if (reading)
        return reading;
    // The box lets window messages in: a ping series that they interrupted
    // goes on after it, and must write nothing more.
    StopMeasuring();
    platform::forms::ShowBox(this, BoxRequest { "Error", kClocksOfflineText, BoxIcon::Error, BoxButtons::Ok });
    Terminate();
    return std::nullopt;
}

std::string TForm1::getactualtime()
{
    const std::optional<ActualTime> reading = ReadActualTime();
    return reading ? reading->text : std::string();
}

void TForm1::StopMeasuring()
{
    for (QTimer* timer :
        { Timerzeit, Timerping, Timerbandwidth, Timer1, Timer2, Timerprozesse, Timerupdate, Timerzeitupdate })
        timer->stop();
    pings_->SilenceReplies();
}

LogWriter::ClosingHooks TForm1::ClosingHooks()
{
    return LogWriter::ClosingHooks {
        [this]() -> std::optional<std::string> {
            const std::optional<ActualTime> reading = ReadActualTime();
            return reading ? std::optional<std::string>(reading->text) : std::nullopt;
        },
        [this] {
            for (QTimer* timer : { Timer1, Timerbandwidth, Timerping, Timerprozesse, Timerzeit, Timerzeitupdate })
                timer->stop();
            pings_->SilenceReplies();
        },
    };
}

std::uint32_t TForm1::ChosenInterface() const
{
    if (chosenadapter < 1 || chosenadapter > static_cast<int>(adapterRows_.size()))
        return 0;
    return adapterRows_[static_cast<std::size_t>(chosenadapter - 1)].interfaceIndex;
}

void TForm1::ResumeMeasuring()
{
    if (!running_ || terminated_)
        return;
    for (QTimer* timer : { Timerping, Timerprozesse, Timerbandwidth, Timerzeit, Timerzeitupdate, Timer2 })
        if (!timer->isActive())
            timer->start();
    pings_->LogReplies();
    Button3->setEnabled(true);
}

void TForm1::FinishStart()
{
    starting_ = false;
    if (terminated_)
        return;
    const bool abort = std::exchange(abortAsked_, false);
    const bool close = std::exchange(closeAsked_, false);
    if (abort && running_)
        Button3Click();
    if (close)
        this->close();
}

void TForm1::Button1Click()
{
    // The header's waits (time servers, the IP page) let clicks in; a start
    // is never begun inside another, and no Match-ID but digits names a log.
    if (starting_ || !ValidMatchId(S(Edit3->text())))
        return;
    starting_ = true;
    running_ = true;
    // The log's name is the match's from the first header line on: a start
    // whose header fails leaves its lines to be closed under this name.
    log_->logfilename = FirstLogName(S(Edit3->text()));
    const int measureMs = IntervalSetting("MeasureIntervalMs", 30000);
    Timerbandwidth->setInterval(measureMs);
    Timerprozesse->setInterval(measureMs);
    Timerping->setInterval(measureMs);
    Timerzeitupdate->setInterval(IntervalSetting("ClockUpdateIntervalMs", 180000));
    for (QTimer* timer : { Timerping, Timerprozesse, Timerbandwidth, Timerzeit, Timerzeitupdate })
        timer->start();
    elapsedtime = "00:00:00";
    Timer2->start();
    ListBox1->setEnabled(false);
    Edit2->setEnabled(false);
    Button1->setEnabled(false);
    Button3->setEnabled(true);
    pings_->LogReplies();

    // Both readings come before the first header line: without the clock
    // the run never begins, and nothing is written (a temporary log that an
    // earlier run left stays as it was, for the next start to resume).
    const std::optional<ActualTime> reading = ReadActualTime();
    clocktime = reading ? reading->clock : std::string();
    const std::optional<ActualTime> dated = reading ? ReadActualTime() : std::nullopt;
    if (!dated) {
        StopMeasuring();
        running_ = false;
        starting_ = false;
        return;
    }

    RunFacts facts;
    facts.resume = log_->TempLogExists();
    facts.match_id = S(Edit3->text());
    facts.opponent_ip = S(Edit2->text());
    for (int i = 0; i < ListBox1->count(); ++i)
        facts.adapter_rows.push_back(S(ListBox1->item(i)->text()));
    const int selected = SelectedRow();
    facts.chosen_row = selected > 0 ? selected : 1;
    facts.automatic = autoadapter;
    try {
        // The lines are written one by one, as their values come: the own IP
        // (a page load) last.
        facts.actual_time = dated->text;
        facts.time_server = timeservers.empty() ? std::string() : timeservers.front();
        std::vector<std::string> lines = HeaderLines(facts);
        lines.pop_back(); // the own IP's line, written after a fresh look-up
        for (const std::string& line : lines)
            addtofile(line, "s: ");
        facts.own_ip = seams_.internetIp();
        addtofile(HeaderLines(facts).back(), "s: ");
    } catch (const LogFileError& error) {
        // A start without its whole header is no run: the log keeps the
        // whole lines written, for the next start to resume.
        EndRun();
        ErrorBox(error.what());
        FinishStart();
        return;
    }
    Label4->setText("Running");
    SetColour(Label4, "green");
    FinishStart();
}

void TForm1::Button3Click()
{
    // A header half written is never closed into a log file: the Abort waits
    // for the start's end.
    if (starting_) {
        abortAsked_ = true;
        return;
    }
    Button1->setEnabled(false);
    Button3->setEnabled(false);
    for (QTimer* timer : { Timer2, Timerping, Timerprozesse, Timerbandwidth, Timerzeit, Timerzeitupdate })
        timer->stop();
    // The log is closed before the inputs are reset, so a close that fails
    // leaves the run as it was, measuring on.
    try {
        // Without the clock the program ends, the log left for the next start.
        if (!log_->closelog("abort", ClosingHooks()))
            return;
    } catch (const LogFileError& error) {
        ResumeMeasuring();
        ErrorBox(error.what());
        return;
    }
    EndRun();
}

void TForm1::EndRun()
{
    for (QTimer* timer : { Timer2, Timerping, Timerprozesse, Timerbandwidth, Timerzeit, Timerzeitupdate, Timer1 })
        timer->stop();
    pings_->SilenceReplies();
    running_ = false;
    Button1->setEnabled(false);
    Button3->setEnabled(false);
    ListBox1->setEnabled(true);
    SelectRowQuietly(0);
    Edit2->setEnabled(true);
    Edit2->setText(Q(std::string(kPlaceholderIp)));
    Edit3->clear();
    chosenadapter = 0;
    if (autoadapter) {
        autodetect();
        // The search runs only while no adapter was chosen automatically, so
        // with several rows the earlier automatic choice is put back.
        if (chosenadapter < 1 && autoRow_ > 0) {
            chosenadapter = autoRow_;
            design();
        }
    }
    Label4->setText("Inactive");
    SetColour(Label4, "red");
}

void TForm1::Button4Click()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Once told to end (every time server failed, consent declined) the
    // program ends without closing the log: the next start resumes it. A
    // start under way still writes its header whole before the loop ends.
    if (!terminated_) {
        if (starting_) {
            closeAsked_ = true;
            event->ignore();
            return;
        }
        try {
            log_->closelog("close", ClosingHooks());
        } catch (const LogFileError& error) {
            ResumeMeasuring();
            ErrorBox(error.what());
            event->ignore();
            return;
        }
    }
    // A close whose clock reading failed has ended the run here too: the
    // program ends with the temporary log left whole.
    event->accept();
    if (TrayIcon->isVisible())
        TrayIcon->hide();
    // Closing the main window ends the program, whatever other window is open.
    // Marked as told to end: a close taken during the start-up's page load
    // comes before the message loop runs, and the start-up then neither shows
    // the window again nor enters the loop.
    Terminate();
}

void TForm1::Button2Click()
{
    InformationBox(RouterHelpText());
}

void TForm1::Button6Click()
{
    InformationBox(StartHelpText());
}

void TForm1::Button5Click()
{
    InformationBox(AboutText());
}

void TForm1::Label2Click()
{
    platform::ShellOpen(LeagueHomePageUrl());
}

void TForm1::Image1Click()
{
    platform::ShellOpen(LeagueHomePageUrl());
}

void TForm1::Button7Click()
{
    const std::optional<std::string> command = IrcCommand(S(Edit1->text()));
    if (command && seams_.ddePoke)
        seams_.ddePoke(kIrcService, kIrcTopic, kIrcItem, *command);
}

void TForm1::Button8Click()
{
    QGuiApplication::clipboard()->setText(Edit1->text());
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !inTray_
        && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Leave the state change first; hiding inside it confuses some window managers.
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized)
                minimizetotray();
        });
    }
}

void TForm1::minimizetotray()
{
    inTray_ = true;
    hide();
    TrayIcon->show();
}

void TForm1::TrayClick(int reason)
{
    if (reason != QSystemTrayIcon::Trigger || !inTray_)
        return;
    TrayIcon->hide();
    inTray_ = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::ShowUnlessInTray()
{
    // A window closed while the update check waited stays closed.
    if (!inTray_ && !terminated_)
        show();
}

void TForm1::design()
{
    autoRow_ = chosenadapter;
    ListBox1->hide();
    setFixedSize(kClientWidth, kCompactClientHeight);
    StatusBar1->setGeometry(0, kCompactClientHeight - 20, kClientWidth, 20);
    Label2->move(Label2->x(), 418);
    SelectRowQuietly(chosenadapter);
    Memo1->hide();
    Memo2->show();
    Button2->hide();
    Button6->hide();
}

void TForm1::autodetect()
{
    const int row = lagmonitor::autodetect(adapterRows_, autoadapter, seams_.internetIp);
    if (row > 0) {
        chosenadapter = row;
        design();
    }
}

void TForm1::TimerpingTimer()
{
    try {
        if (const std::optional<std::string> error = pings_->ping(platform::settings::Get("PingTargetHost"), 3))
            ErrorBox(*error);
    } catch (const LogFileError& error) {
        ErrorBox(error.what());
    }
}

void TForm1::TimerprozesseTimer()
{
    try {
        addtofile(TakeProcessLine(), "f: ");
    } catch (const LogFileError& error) {
        ErrorBox(error.what());
    }
}

void TForm1::TimerbandwidthTimer()
{
    // Enabling a running burst leaves it running: a restart would put its
    // next tick off again.
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::Timer1Timer()
{
    try {
        if (!bandwidth_->Timer1Timer(ChosenInterface()))
            Timer1->stop();
    } catch (const LogFileError& error) {
        ErrorBox(error.what());
    }
}

void TForm1::TimerzeitTimer()
{
    clocktime = AdvanceClock(clocktime);
}

void TForm1::TimerzeitupdateTimer()
{
    const std::optional<ActualTime> reading = ReadActualTime();
    clocktime = reading ? reading->clock : std::string();
}

void TForm1::Timer2Timer()
{
    elapsedtime = AdvanceClock(elapsedtime);
    Label5->setText(Q(elapsedtime));
}

void TForm1::TimerupdateTimer()
{
    Timerupdate->stop();
    if (notice_)
        notice_->updatecheck();
}

} // namespace lagmonitor
