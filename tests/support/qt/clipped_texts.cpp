/*
 * Finds the texts in a form that are cut off. Each plain label, push button, radio button and
 * check box is measured line by line in its own font, and its widest line is compared with the
 * room that the widget, or its style, gives the text. Labels that wrap words, hold rich text or
 * have no text are skipped, and so are other kinds of buttons and empty captions. Each cut-off
 * text is reported under the widget's object name, or under its class name when it has none.
 */
#include "tests/support/qt/clipped_texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace testsupport {
namespace {

int Widest(const QWidget* widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Where the style draws a button's caption.
int CaptionRoom(const QAbstractButton* button, QStyle::SubElement element)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button).width();
}

int LabelRoom(const QLabel* label)
{
    // The label's room ends at its parent's right edge, taken into the label's coordinates through
    // x(). The margin on both sides and any positive indent are then taken off.
    QRect shown = label->contentsRect();
    if (const QWidget* parent = label->parentWidget())
        shown.setRight(std::min(shown.right(), parent->contentsRect().right() - label->x()));
    return shown.width() - 2 * label->margin() - std::max(label->indent(), 0);
}

std::string Named(const QWidget* widget, const QString& text)
{
    const QString name = widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName();
    return (name + ": " + text).toStdString();
}

} // namespace

std::vector<std::string> ClippedTexts(const QWidget* form)
{
    std::vector<std::string> clipped;
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
            continue;
        if (Widest(label, label->text()) > LabelRoom(label))
            clipped.push_back(Named(label, label->text()));
    }
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        int room = 0;
        if (qobject_cast<const QPushButton*>(button) != nullptr)
            room = CaptionRoom(button, QStyle::SE_PushButtonContents);
        else if (qobject_cast<const QRadioButton*>(button) != nullptr)
            room = CaptionRoom(button, QStyle::SE_RadioButtonContents);
        else if (qobject_cast<const QCheckBox*>(button) != nullptr)
            room = CaptionRoom(button, QStyle::SE_CheckBoxContents);
        else
            continue;
        if (!button->text().isEmpty() && Widest(button, button->text()) > room)
            clipped.push_back(Named(button, button->text()));
    }
    return clipped;
}

} // namespace testsupport
