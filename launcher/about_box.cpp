/*
 * A fixed-size, sky-blue About dialog whose raised panel holds the application icon, the title,
 * the version text, the credits and a "Cool!" button that closes it. Two credit labels, Label6 and
 * Label10, act as links: the dialog installs itself as their event filter and turns left-button
 * releases on them into Label6Click and Label10Click, which open fixed links. The global Form4
 * points at a box only while feature_handlers runs it modally.
 */
#include "launcher/about_box.h"

#include "launcher/links.h"
#include "platform/forms/caption_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace launcher {

// Null until ShowAboutBox sets it for the duration of exec, and reset to null afterwards.
TForm4* Form4 = nullptr;

namespace {

// The form's sky blue.
constexpr QColor kSkyBlue(166, 202, 240);

// Places the label by its top-left corner and sizes it to its text with adjustSize, so no width is
// needed; a font changed afterwards needs another adjustSize, as Label5 shows.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

TForm4::TForm4(QWidget* owner, const std::string& programVersion)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("Form4");
    setWindowTitle("About");
    setFixedSize(336, 243);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    setPalette(palette);
    // Without auto-fill the palette's Window colour would not be painted behind the dialog.
    setAutoFillBackground(true);
    // The small dialog font the layout was made for.
    QFont small = font();
    // Children inherit this font unless they set their own, as the title and the button do.
    small.setPixelSize(11);
    setFont(small);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Leaves a margin of 8 at the left and top, 7 at the right and 10 at the bottom of the 336 x
    // 243 dialog.
    panel->setGeometry(8, 8, 321, 225);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setGeometry(8, 8, 65, 81);
    ProgramIcon->setScaledContents(true);
    // The 64 x 64 pixmap is stretched to the 65 x 81 label by the scaled contents.
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(64, 64));

    Label5 = AddLabel(panel, "Label5", "Fifa 07 Harbinet", 120, 16);
    QFont titleFont = Label5->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(19);
    Label5->setFont(titleFont);
    // Resized again because the bold 19-pixel font is larger than the one AddLabel sized the label
    // for.
    Label5->adjustSize();

    Version = AddLabel(panel, "Version", "Version " + QString::fromStdString(programVersion), 120, 48);

    Button1 = new QPushButton("Cool!", panel);
    Button1->setObjectName("Button1");
    Button1->setGeometry(128, 72, 75, 25);
    QFont buttonFont = Button1->font();
    buttonFont.setBold(true);
    buttonFont.setPixelSize(13);
    Button1->setFont(buttonFont);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);

    // Not kept in a member; the panel owns it like every other label.
    AddLabel(panel, "Label8", "Creator", 8, 104);
    Label3 = AddLabel(panel, "Label3", "the Harbinet team", 64, 104);
    Label2 = AddLabel(panel, "Label2", "Contact: #Vennick on IRC", 8, 120);
    Label10 = AddLabel(panel, "Label10", "Thanks to our hosting community for the web space", 8, 140);
    Label4 = AddLabel(panel, "Label4", "Thanks for  permission to add the following programs:", 8, 160);
    Label6 = AddLabel(panel, "Label6", "Tamberlo by Colmery (direct IP)", 16, 176);
    Label7 = AddLabel(panel, "Label7", "Reelwick Recorder and Player", 16, 192);
    Label1 = AddLabel(panel, "Label1", "Pingrove by Ardel", 16, 208);
    // Both labels send their events through this dialog's eventFilter first, so the dialog can
    // react to clicks without subclassing QLabel.
    for (QLabel* clickable : { Label6, Label10 }) {
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }
    platform::forms::FitTexts(this);
}

void TForm4::Button1Click()
{
    // Closing ends the modal exec in ShowAboutBox.
    close();
}

void TForm4::Label6Click()
{
    OpenLink(Link::ToolMakerSite);
}

void TForm4::Label10Click()
{
    OpenLink(Link::HostSite);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button only; the static_cast holds because mouse release
    // events are QMouseEvent objects.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label6)
            Label6Click();
        else if (watched == Label10)
            Label10Click();
    }
    // The filter never consumes an event itself, so the labels still get every event as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace launcher
