#include "botpanel/single_line_field.h"

#include "botpanel/ini_text.h"

namespace botpanel {

// The text before the cursor is the field's old text up to there and what
// came in; the old text has no line break, so the first break is the new
// text's, and its later lines go up to the cursor. The text after the cursor
// is the field's own.
QValidator::State SingleLineValidator::validate(QString& input, int& position) const
{
    const QString before = QString::fromStdString(FirstLine(input.left(position).toStdString()));
    const QString after = QString::fromStdString(FirstLine(input.mid(position).toStdString()));
    if (before.size() + after.size() != input.size()) {
        input = before + after;
        position = static_cast<int>(before.size());
    }
    return Acceptable;
}

} // namespace botpanel
