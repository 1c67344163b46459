#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform::forms {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// One modal box: its caption, its text (lines separated by "\n"), its icon
// and its buttons.
struct BoxRequest {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
};

// Shows the box and waits for the user's answer; closing the box counts as
// Cancel (OK/Cancel), No (Yes/No) or Ok (OK alone).
BoxAnswer ShowBox(QWidget* owner, const BoxRequest& request);

// A plain message: the application's name as caption, no icon, OK.
void ShowMessage(QWidget* owner, const std::string& text);

// Test seam: while set, every box goes to this function, which gives the
// answer, and nothing is shown. An empty function restores the real boxes.
void SetBoxHandler(std::function<BoxAnswer(const BoxRequest&)> handler);

} // namespace platform::forms
