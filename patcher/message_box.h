#pragma once

#include <functional>
#include <string>

class QWidget;

namespace patcher {

// A modal box with an OK button: a message, or an error that ended what the
// user started.
enum class MessageKind { Information, Error };

void ShowMessageBox(QWidget* owner, MessageKind kind, const std::string& text);

// Test seam: while set, boxes go to this function instead of the screen.
void SetMessageBoxHandler(std::function<void(MessageKind, const std::string&)> handler);

} // namespace patcher
