#include "platform/forms/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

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
