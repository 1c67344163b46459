#pragma once

class QAbstractButton;
class QLabel;
class QWidget;

namespace platform::forms {

// The forms' fonts often stand in for narrower ones that are not installed
// here: a caption or label text that would be clipped is drawn smaller until
// it fits, but never below a readable size. Fitting again after the text
// changed starts from the font the form gave, so a shorter text gets it back.
void FitCaption(QAbstractButton* button);
void FitCaption(QLabel* label);

// Every button caption and label text inside `form`, status bar panels
// included, once the form's layouts have placed them.
void FitTexts(QWidget* form);

} // namespace platform::forms
