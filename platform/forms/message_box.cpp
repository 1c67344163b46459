#include "platform/forms/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

namespace platform::forms {
namespace {

// The window manager draws the caption in its own bold font beside the
// frame's icon and its three buttons: a box narrower than that shows it cut
// ("Har…et07"). The caption in the box's font made bold (no narrower than the
// usual title fonts) and the room that openbox's default theme takes for the
// icon, the buttons and their padding.
constexpr int kTitleBarRoom = 112;

void MakeRoomForCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        grid->columnCount());
}

// A box's text comes in lines that its writer broke by hand. Qt wraps any
// text wider than 500 pixels, which cuts such lines once more in the middle
// ("of" / "any kind."); the box grows instead to show each line on one row,
// as wide as three quarters of the screen, and only a longer line wraps.
void MakeRoomForLines(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label == nullptr)
        return;
    // Widths in fractions of a pixel: a line a fraction wider than its
    // rounded width would wrap.
    const QFontMetricsF metrics(label->font());
    qreal widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = box.screen();
    const int needed = static_cast<int>(std::ceil(widest)) + 1;
    const int limit = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : needed;
    label->setMinimumWidth(std::min(needed, limit));
}

std::function<BoxAnswer(const BoxRequest&)>& Handler()
{
    static std::function<BoxAnswer(const BoxRequest&)> handler;
    return handler;
}

QMessageBox::Icon ToQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

BoxAnswer ShowBox(QWidget* owner, const BoxRequest& request)
{
    if (Handler())
        return Handler()(request);

    QMessageBox box(ToQt(request.icon), QString::fromStdString(request.caption), QString::fromStdString(request.text),
        QMessageBox::NoButton, owner);
    // Texts may come from outside (a web page, a file name): show them as
    // they stand, never as markup.
    box.setTextFormat(Qt::PlainText);
    switch (request.buttons) {
    case BoxButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case BoxButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case BoxButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    MakeRoomForCaption(box);
    MakeRoomForLines(box, box.text());
    switch (box.exec()) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    default:
        return request.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
}

void ShowMessage(QWidget* owner, const std::string& text)
{
    ShowBox(owner, { QApplication::applicationName().toStdString(), text, BoxIcon::None, BoxButtons::Ok });
}

void SetBoxHandler(std::function<BoxAnswer(const BoxRequest&)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform::forms
