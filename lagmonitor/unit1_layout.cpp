/*
 * Builds the main window's widgets, timers and signal connections, then hands over to the start-up
 * in FormCreate. Every widget gets a fixed pixel geometry in the full layout. Each of the eight
 * timers starts at one second and is tied to its handler. Selection changes in ListBox1 reach
 * ListBox1Click only while quietSelection_ is false, so a selection the code makes itself does not
 * re-run the start rule. BuildHelp makes two read-only instruction memos: Memo1 is shown and Memo2
 * is hidden. It then places the two "?" buttons by measuring Memo1's text.
 */
#include "lagmonitor/unit1.h"

#include "lagmonitor/artwork.h"
#include "lagmonitor/rules/start_rule.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

// The main window's components: made once, in the order of the form.
namespace lagmonitor {
namespace {

// One entry per displayed line; kRouterHelpLine and kStartHelpLine index into this array, so
// adding or removing an entry before them puts a "?" button beside the wrong line.
const char* const kMemo1Lines[] = {
    "(1) Enter the IP from your opponent",
    "and MatchID into the corresponding field.",
    "",
    "(2) Choose the adapter ( @ list below) ",
    "which connects your PC to the internet ",
    "(behind you should see your Internet-IP ) --> ",
    "More Infos (Router etc.) -->",
    "",
    "(3) Start monitoring (Button) -->",
    "",
    "(4) Play your match--> When it's finished hit ",
    "the \"Close tool\"-button ",
    "--> A log file will be created.",
    "",
    "(5) If necessary *.zip your logfile and upload ",
    "it to the matchdetails.",
    "",
    "(6) Having problems? Contact us via Varlo ",
    "Forum or directly using IRC.",
};
constexpr int kRouterHelpLine = 6; // "More Infos (Router etc.) -->"
constexpr int kStartHelpLine = 8; // "(3) Start monitoring (Button) -->"

// The compact layout's instructions, shown by design(): no adapter step, so there are no "?"
// buttons to place on it.
const char* const kMemo2Lines[] = {
    "(1) Enter the IP from your opponent",
    "and MatchID into the corresponding field.",
    "",
    "(2) Start monitoring (Button)",
    "",
    "(3) Play your match--> When it's finished hit ",
    "the \"Close tool\"-button ",
    "--> A log file will be created.",
    "",
    "(4) If necessary *.zip your logfile and upload ",
    "it to the matchdetails.",
    "",
    "(5) Having problems? Contact us via Varlo ",
    "Forum or directly using IRC.",
};

// N is taken from the array, and empty entries become blank lines: {"a", "", "b"} gives "a\n\nb".
template <std::size_t N> QString MemoText(const char* const (&lines)[N])
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list.join('\n');
}

} // namespace

void TForm1::SetColour(QLabel* label, const char* colour)
{
    // Replaces the label's whole style sheet, so each call sets colour and bold together; Label4
    // swaps between red "Inactive" and green "Running".
    label->setStyleSheet(QString("color: %1; font-weight: bold;").arg(colour));
}

TForm1::TForm1(FormSeams seams, QWidget* parent)
    : QWidget(parent)
    , seams_(std::move(seams))
{
    BuildComponents();
    // The toolkit's hidden leader window takes the application's name of the
    // moment it is made as its title. Made now, before the caption becomes the
    // application's name, only this window carries the caption by which the
    // launcher finds the monitor.
    winId();
    // Runs last: it fills ListBox1 and the status panels and starts Timerupdate, all of which must
    // already exist.
    FormCreate();
}

TForm1::~TForm1() = default;

QTimer* TForm1::MakeTimer(const char* name, void (TForm1::*handler)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    // One second is the default; Button1Click sets the measuring intervals. Timerupdate's handler
    // stops it, so the update check runs once, about a second after start-up.
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, handler);
    return timer;
}

void TForm1::BuildComponents()
{
    setObjectName("Form1");
    setWindowTitle("Form1");
    setWindowIcon(ProgramIcon());
    // Without the maximize hint there is no maximize button; together with the fixed size, the
    // window cannot be resized by the user.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The full layout; design() shrinks the height to kCompactClientHeight (485 - 34 = 451).
    setFixedSize(kClientWidth, kClientHeight);

    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    QFont bold = font();
    bold.setBold(true);

    Image1 = new QLabel(this);
    named(Image1, "Image1");
    Image1->setGeometry(8, 8, 681, 97);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(BannerPicture(681, 97));
    Image1->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a mouse-button release on Image1 or Label2 into Image1Click or
    // Label2Click, and both open the league home page.
    Image1->installEventFilter(this);

    GroupBox2 = new QGroupBox("Settings", this);
    named(GroupBox2, "GroupBox2");
    GroupBox2->setGeometry(24, 112, 289, 297);
    Label8 = new QLabel("Match-ID:", GroupBox2);
    named(Label8, "Label8")->setGeometry(16, 24, 120, 17);
    Edit3 = new QLineEdit(GroupBox2);
    named(Edit3, "Edit3")->setGeometry(144, 20, 129, 21);
    // The length limit works together with the digits-only validator that FormCreate installs.
    Edit3->setMaxLength(kMatchIdMaxLength);
    Label1 = new QLabel("IP (from opponent):", GroupBox2);
    named(Label1, "Label1")->setGeometry(16, 56, 120, 17);
    // EndRun puts the same placeholder back after each run.
    Edit2 = new QLineEdit(QString::fromStdString(std::string(kPlaceholderIp)), GroupBox2);
    named(Edit2, "Edit2")->setGeometry(144, 52, 129, 21);
    Label6 = new QLabel("IP (your own):", GroupBox2);
    named(Label6, "Label6")->setGeometry(16, 88, 120, 17);
    Edit1 = new QLineEdit("n/a", GroupBox2);
    named(Edit1, "Edit1")->setGeometry(144, 84, 129, 21);
    Edit1->setReadOnly(true);
    Button1 = new QPushButton("Start monitoring", GroupBox2);
    named(Button1, "Button1")->setGeometry(16, 128, 257, 33);
    Button1->setFont(bold);
    // StartRule enables Start only once the adapter, opponent IP and Match-ID allow it.
    Button1->setEnabled(false);
    Button3 = new QPushButton("Abort", GroupBox2);
    named(Button3, "Button3")->setGeometry(16, 168, 257, 25);
    Button3->setEnabled(false);
    Button4 = new QPushButton("Close tool", GroupBox2);
    named(Button4, "Button4")->setGeometry(16, 200, 257, 25);
    Button5 = new QPushButton("About", GroupBox2);
    named(Button5, "Button5")->setGeometry(16, 232, 257, 25);
    Label3 = new QLabel("Status:", GroupBox2);
    named(Label3, "Label3")->setGeometry(16, 268, 49, 17);
    Label4 = new QLabel("Inactive", GroupBox2);
    named(Label4, "Label4")->setGeometry(72, 268, 97, 17);
    SetColour(Label4, "red");
    Label5 = new QLabel("00:00:00", GroupBox2);
    named(Label5, "Label5")->setGeometry(200, 268, 73, 17);

    GroupBox1 = new QGroupBox("Help", this);
    named(GroupBox1, "GroupBox1");
    GroupBox1->setGeometry(384, 112, 289, 297);
    BuildHelp();

    Label7 = new QLabel("IP to ...", this);
    named(Label7, "Label7")->setGeometry(328, 232, 49, 17);
    Button8 = new QPushButton("clipboard", this);
    named(Button8, "Button8")->setGeometry(320, 256, 57, 25);
    Button7 = new QPushButton("IRC", this);
    named(Button7, "Button7")->setGeometry(320, 288, 57, 25);

    ListBox1 = new QListWidget(this);
    named(ListBox1, "ListBox1")->setGeometry(24, 424, 649, 73);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label2 = new QLabel("Varlo", this);
    named(Label2, "Label2")->setGeometry(293, 504, 113, 17);
    Label2->setStyleSheet("color: blue; text-decoration: underline;");
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    named(StatusBar1, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The first three panels are fixed at 125 + 150 + 225 = 500 px. The fourth gets stretch 1, so
    // in a 699 px bar it takes about the remaining 199 px.
    const int widths[4] = { 125, 150, 225, 50 };
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i + 1));
        // The last panel reaches the end of the bar, as the system's status
        // bar draws it.
        if (i < 3)
            StatusPanels[i]->setFixedWidth(widths[i]);
        else
            StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    // The bar sits at y = 547 - 20 = 527; design() moves it to 451 - 20 = 431.
    StatusBar1->setGeometry(0, kClientHeight - 20, kClientWidth, 20);

    TrayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    TrayIcon->setObjectName("TrayIcon");
    TrayIcon->setToolTip(kTrayTip);
    // TrayClick takes an int and acts only on Trigger, a single click, while the window is in the
    // tray.
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { TrayClick(static_cast<int>(reason)); });

    Timerping = MakeTimer("Timerping", &TForm1::TimerpingTimer);
    Timerprozesse = MakeTimer("Timerprozesse", &TForm1::TimerprozesseTimer);
    Timerbandwidth = MakeTimer("Timerbandwidth", &TForm1::TimerbandwidthTimer);
    Timer1 = MakeTimer("Timer1", &TForm1::Timer1Timer);
    Timerzeit = MakeTimer("Timerzeit", &TForm1::TimerzeitTimer);
    Timerzeitupdate = MakeTimer("Timerzeitupdate", &TForm1::TimerzeitupdateTimer);
    Timer2 = MakeTimer("Timer2", &TForm1::Timer2Timer);
    Timerupdate = MakeTimer("Timerupdate", &TForm1::TimerupdateTimer);

    // SelectRowQuietly sets quietSelection_ around its changes, so resetting or restoring the row
    // does not overwrite chosenadapter.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!quietSelection_)
            ListBox1Click();
    });
    // textEdited fires only on user edits; textChanged also fires on setText, as in EndRun. Both
    // lead to StartRule.
    connect(Edit2, &QLineEdit::textEdited, this, &TForm1::Edit2KeyPress);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm1::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TForm1::Edit3Change);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
}

void TForm1::BuildHelp()
{
    QFont memoFont = font();
    memoFont.setBold(true);
    // The "?" button placement measures with this same font, so changing it here also moves the
    // buttons.
    memoFont.setPointSize(7);
    const auto makeMemo = [&](const char* name, const QString& text) {
        auto* memo = new QPlainTextEdit(text, GroupBox1);
        memo->setObjectName(name);
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setFont(memoFont);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->document()->setDocumentMargin(0);
        QPalette palette = memo->palette();
        // The base takes the button colour, so the memo blends with the group box like a label.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        memo->setPalette(palette);
        memo->setGeometry(8, 18, 273, 273);
        return memo;
    };
    Memo1 = makeMemo("Memo1", MemoText(kMemo1Lines));
    Memo2 = makeMemo("Memo2", MemoText(kMemo2Lines));
    // Stays hidden until design() swaps the memos for the compact layout.
    Memo2->hide();

    // The two "?" buttons sit at the end of their lines of the instructions.
    const QFontMetrics metrics(memoFont);
    const auto placeAtLineEnd = [&](QPushButton* button, int line) {
        // The x position is Memo1's x plus the line's pixel width plus 4 px on each side. For
        // example, a 150 px line gives 8 + 4 + 150 + 4 = 166. The y position is 18 + 4 + line ×
        // lineSpacing - 2.
        const int x = Memo1->x() + 4 + metrics.horizontalAdvance(QString::fromUtf8(kMemo1Lines[line])) + 4;
        const int y = Memo1->y() + 4 + line * metrics.lineSpacing() - 2;
        button->setGeometry(x, y, 17, 17);
    };
    Button2 = new QPushButton("?", GroupBox1);
    Button2->setObjectName("Button2");
    placeAtLineEnd(Button2, kRouterHelpLine);
    Button6 = new QPushButton("?", GroupBox1);
    Button6->setObjectName("Button6");
    placeAtLineEnd(Button6, kStartHelpLine);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
}

} // namespace lagmonitor
