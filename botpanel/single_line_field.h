#pragma once

#include <QValidator>

namespace botpanel {

// Keeps an edit field's text on one line, as a single-line field on Windows
// does: of a text typed, pasted or dropped into it only the first line goes
// in, at the cursor; a text set whole keeps its first line.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    // `input` is the field's text after the change, `position` the cursor
    // after the text that came in; both are mended, never refused.
    State validate(QString& input, int& position) const override;
};

} // namespace botpanel
