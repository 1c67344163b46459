/*
 * Shows a modal information or error box titled with the application's name, unless a handler is
 * set; the handler then gets every box instead.
 */
#include "patcher/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace patcher {
namespace {

std::function<void(MessageKind, const std::string&)>& Handler()
{
    // Lives for the whole run. Setting an empty function sends boxes to the screen again.
    static std::function<void(MessageKind, const std::string&)> handler;
    return handler;
}

} // namespace

void ShowMessageBox(QWidget* owner, MessageKind kind, const std::string& text)
{
    if (Handler()) {
        Handler()(kind, text);
        return;
    }
    const QString title = QApplication::applicationName();
    if (kind == MessageKind::Error)
        QMessageBox::critical(owner, title, QString::fromStdString(text));
    else
        QMessageBox::information(owner, title, QString::fromStdString(text));
}

void SetMessageBoxHandler(std::function<void(MessageKind, const std::string&)> handler)
{
    Handler() = std::move(handler);
}

} // namespace patcher
