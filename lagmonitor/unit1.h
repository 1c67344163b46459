#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lagmonitor/measure/adapter_list.h"
#include "lagmonitor/measure/bandwidth.h"
#include "lagmonitor/measure/internet_ip.h"
#include "lagmonitor/measure/log_writer.h"
#include "lagmonitor/measure/ping_series.h"
#include "lagmonitor/rules/time_servers.h"
#include "platform/wine_bridge.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;

namespace lagmonitor {

class TForm2;

inline constexpr const char* kCaption = "Pingrove - Version: 1.8 - International";
inline constexpr const char* kTrayTip = "Pingrove - Version: 1.8";
inline constexpr int kClientWidth = 699;
inline constexpr int kClientHeight = 547;
// The compact layout's outer height; the frame around the client area is
// taken as the classic caption and borders.
inline constexpr int kCompactOuterHeight = 485;
inline constexpr int kFrameHeight = 34;
inline constexpr int kCompactClientHeight = kCompactOuterHeight - kFrameHeight;

// What the window asks the system for. Tests replace any of them.
struct FormSeams {
    std::function<std::vector<AdapterRow>()> adapters = [] { return getipadapterlist(); };
    std::function<std::string()> internetIp = [] { return getinternetip(); };
    // The DDE poke to the IRC client (service, topic, item, text), a Windows
    // program under Wine, reached through the Wine bridge.
    std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> ddePoke
        = [](const std::string& service, const std::string& topic, const std::string& item, const std::string& text) {
              return platform::wine::DdePoke(service, topic, item, text);
          };
    // The temporary log; the system folder's "windows_pg.dll" when empty.
    std::filesystem::path logtempfile;
    // Echo client's reply wait, for tests that ping unanswered addresses.
    std::uint32_t pingReplyWaitMs = 5000;
};

// The monitor's main window: the run's inputs, Start and Abort with the
// run's timers, the log, the tray and the small actions.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(FormSeams seams = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The update notice that Timerupdate asks to check (created after this window).
    void SetUpdateNotice(TForm2* notice) { notice_ = notice; }

    // True once the program was told to end (consent declined, every time
    // server failed, its window closed): it ends when its message loop runs
    // next, or before the loop when the start-up is not through yet.
    bool Terminated() const { return terminated_; }

    // Shows the window unless it waits in the tray.
    void ShowUnlessInTray();
    bool InTray() const { return inTray_; }

    // Program-wide state of the window.
    int chosenadapter = 0;
    bool autoadapter = false;
    std::vector<std::string> timeservers;
    std::string clocktime;
    std::string elapsedtime;

    LogWriter& log() { return *log_; }
    PingSeries& pings() { return *pings_; }
    const std::vector<AdapterRow>& adapterRows() const { return adapterRows_; }

    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button7 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[4] = {};
    QSystemTrayIcon* TrayIcon = nullptr;

    QTimer* Timerping = nullptr;
    QTimer* Timerprozesse = nullptr;
    QTimer* Timerbandwidth = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timerzeit = nullptr;
    QTimer* Timerzeitupdate = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timerupdate = nullptr;

    // The time-server reading's date-and-time text; empty when every server
    // failed (the program then ends).
    std::string getactualtime();
    void addtofile(const std::string& message, const std::string& prefix);

public Q_SLOTS:
    void ListBox1Click();
    void Edit2KeyPress();
    void Edit2Change();
    void Edit3Change();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button2Click();
    void Button6Click();
    void Button5Click();
    void Label2Click();
    void Image1Click();
    void Button7Click();
    void Button8Click();
    void minimizetotray();
    void TrayClick(int reason);
    void design();
    void autodetect();

    void TimerpingTimer();
    void TimerprozesseTimer();
    void TimerbandwidthTimer();
    void Timer1Timer();
    void TimerzeitTimer();
    void TimerzeitupdateTimer();
    void Timer2Timer();
    void TimerupdateTimer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void SetColour(QLabel* label, const char* colour);
    void BuildComponents();
    void BuildHelp();
    QTimer* MakeTimer(const char* name, void (TForm1::*handler)());
    void FormCreate();
    // The consent prompt; false when the answer could not be stored.
    bool license();
    void StartRule();
    int SelectedRow() const;
    void SelectRowQuietly(int row);
    std::optional<ActualTime> ReadActualTime();
    // Every timer stops and the ping replies write no more lines.
    void StopMeasuring();
    void Terminate();
    // Ends the program once its main loop runs again, after every handler
    // and box under way.
    void EndInMainLoop();
    void ErrorBox(const std::string& text);
    void InformationBox(const std::string& text);
    LogWriter::ClosingHooks ClosingHooks();
    // After a close of the log that failed: the run goes on measuring into
    // the same temporary log until a close succeeds.
    void ResumeMeasuring();
    // The end of a start: an Abort or Close asked for while its header was
    // being written takes effect now.
    void FinishStart();
    // The run's end after its log was closed, or a start whose header
    // failed: the timers stop and the inputs are reset for a new start.
    void EndRun();
    std::uint32_t ChosenInterface() const;

    FormSeams seams_;
    std::vector<AdapterRow> adapterRows_;
    std::unique_ptr<LogWriter> log_;
    std::unique_ptr<PingSeries> pings_;
    std::unique_ptr<BandwidthMeter> bandwidth_;
    TForm2* notice_ = nullptr;
    int autoRow_ = 0;
    bool running_ = false; // from a start until an Abort that closed the log
    bool starting_ = false; // a start is writing its header
    bool abortAsked_ = false;
    bool closeAsked_ = false;
    bool quietSelection_ = false;
    bool terminated_ = false;
    bool inTray_ = false;
    QMetaObject::Connection endConnection_;
};

} // namespace lagmonitor
