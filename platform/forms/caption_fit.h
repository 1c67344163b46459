#pragma once

class QAbstractButton;

namespace platform::forms {

// The forms' fonts often stand in for narrower ones that are not installed
// here: a caption that would be clipped is drawn smaller until it fits, but
// never below a readable size.
void FitCaption(QAbstractButton* button);

} // namespace platform::forms
