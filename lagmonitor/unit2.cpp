/*
 * The update notice window: updatecheck fetches the version file over HTTP with bounded timeouts
 * and body size, parses it, and decides whether this window or the main window form1_ is shown.
 * updatecheck stores newversion and downloadurl, FormShow reads newversion for the label, and
 * Button1Click reads downloadurl, so updatecheck has to run first for either to carry a value. A
 * failed fetch or unparsable file shows an information box and opens the forum page. The Close
 * button and the window's own close both go through closing the main window.
 */
#include "lagmonitor/unit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <optional>

#include "lagmonitor/artwork.h"
#include "lagmonitor/rules/message_texts.h"
#include "lagmonitor/rules/update_check.h"
#include "lagmonitor/unit1.h"
#include "platform/forms/caption_fit.h"
#include "platform/forms/message_box.h"
#include "platform/http_client.h"
#include "platform/shell.h"

namespace lagmonitor {
namespace {

// Used both as the window title and as the application name once the notice is shown.
constexpr const char* kNoticeCaption = "Pingrove - Update available";
// The check blocks the window, so it is bounded.
constexpr long kConnectTimeoutMs = 10'000;
// Bounds the whole request, connection included, so the failure branch is reached within twenty
// seconds at most.
constexpr long kTotalTimeoutMs = 20'000;

} // namespace

TForm2::TForm2(TForm1* form1, QWidget* parent)
    : QWidget(parent)
    , form1_(form1)
{
    setObjectName("Form2");
    setWindowTitle("Form2");
    setWindowIcon(ProgramIcon());
    // Only the listed hints appear with CustomizeWindowHint, so there is no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(320, 170);

    // Placeholder until FormShow replaces it with NoticeText(newversion).
    Label1 = new QLabel("New Pingrove Version available: Version n/a", this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(24, 16, 290, 17);
    Button1 = new QPushButton("Start download", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(112, 56, 105, 25);
    Button2 = new QPushButton("Downloadpage", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(112, 96, 105, 25);
    Button3 = new QPushButton("Close", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(112, 136, 105, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    // Called last so the label and all three buttons already exist when their texts are fitted.
    platform::forms::FitTexts(this);
}

void TForm2::updatecheck()
{
    platform::HttpClient client;
    client.SetConnectTimeoutMs(kConnectTimeoutMs);
    client.SetTotalTimeoutMs(kTotalTimeoutMs);
    // Nothing beyond what a version file may hold is fetched.
    client.SetMaxBodyBytes(kVersionFileMaxBytes);
    client.SetRequestHeader("Accept", "text/html, */*");
    client.SetRequestHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    client.SetRequestHeader("Content-Type", "text/html");
    const platform::HttpResult result = client.Get(VersionFileUrl());
    // A failed request and a body that does not parse both end as an empty optional, so one branch
    // handles both.
    const std::optional<VersionFile> file
        = result.succeeded ? ParseVersionFile(result.body) : std::optional<VersionFile>();
    if (!file) {
        platform::forms::ShowBox(this,
            platform::forms::BoxRequest { QApplication::applicationName().toStdString(),
                DisplayLines(UpdateCheckFailedText()), platform::forms::BoxIcon::Information,
                platform::forms::BoxButtons::Ok });
        // Even on failure the forum page is opened, then the main window returns (unless it is in
        // the tray) and the notice is hidden.
        Button2Click();
        form1_->ShowUnlessInTray();
        hide();
        return;
    }
    // Stored before the comparison so FormShow and Button1Click find them whichever branch runs.
    newversion = file->newversion;
    downloadurl = file->downloadurl;
    if (!IsCurrentVersion(*file)) {
        form1_->hide();
        // Showing triggers showEvent, which runs FormShow.
        show();
    } else {
        form1_->ShowUnlessInTray();
        hide();
    }
}

void TForm2::showEvent(QShowEvent* event)
{
    // The base handler runs first, then FormShow on every show, not only the first.
    QWidget::showEvent(event);
    FormShow();
}

void TForm2::FormShow()
{
    // With no primary screen the window keeps its position. For 320 x 170 the rect centre is (159,
    // 84), so an available-area centre of (960, 520) moves it to (801, 436).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle(kNoticeCaption);
    // Later message boxes that take their title from applicationName carry this caption.
    QApplication::setApplicationName(kNoticeCaption);
    Label1->setText(QString::fromStdString(NoticeText(newversion)));
    // Refitted after each text change, since the version text varies in length.
    platform::forms::FitCaption(Label1);
}

void TForm2::Button1Click()
{
    // If no version file was read, downloadurl is still empty when passed on.
    platform::ShellOpen(DownloadAddress(downloadurl));
}

void TForm2::Button2Click()
{
    platform::ShellOpen(ForumPageUrl());
}

void TForm2::Button3Click()
{
    // The notice does not close itself here; closing the main window decides whether the program
    // ends, and that in turn triggers this window's closeEvent when it goes down.
    form1_->close();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    // The program ends with the main window; when that refuses (its log
    // could not be closed) the notice stays, so the program is not left
    // without a window.
    if (!form1_->close())
        event->ignore();
    else
        event->accept();
}

} // namespace lagmonitor
