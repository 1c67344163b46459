#include "platform/forms/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace platform::forms {
namespace {

constexpr double kSmallestPoints = 5.0;
constexpr int kSmallestPixels = 7;
// The font the form gave a widget, and the one fitting gave it last.
constexpr const char* kDesignFont = "fitDesignFont";
constexpr const char* kFittedFont = "fitFittedFont";

int TextWidth(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Room for the caption: a push button's width less the style's margins; a
// check box's or radio button's contents beside its indicator.
int Room(const QAbstractButton* button)
{
    const QStyle* style = button->style();
    if (qobject_cast<const QPushButton*>(button) != nullptr) {
        const int margins
            = style->pixelMetric(QStyle::PM_ButtonMargin) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return button->width() - margins;
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    return style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button)
        .width();
}

// A label's contents, and no more of it than its parent shows.
int Room(const QLabel* label)
{
    int shown = label->width();
    if (const QWidget* parent = label->parentWidget())
        shown = std::min(shown, parent->contentsRect().right() + 1 - label->x());
    int room = shown - (label->width() - label->contentsRect().width()) - 2 * label->margin();
    if (label->indent() > 0)
        room -= label->indent();
    else if (label->indent() < 0 && label->frameWidth() > 0)
        room -= label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    return room;
}

// One step smaller; false when the font is as small as it may get.
bool Shrink(QFont& font)
{
    if (font.pixelSize() > 0) {
        if (font.pixelSize() <= kSmallestPixels)
            return false;
        font.setPixelSize(font.pixelSize() - 1);
        return true;
    }
    if (font.pointSizeF() <= kSmallestPoints)
        return false;
    font.setPointSizeF(font.pointSizeF() - 0.5);
    return true;
}

// Layouts place their widgets only when shown: fitting before that needs the
// widths they will give, from the window down.
void PlaceByLayouts(const QWidget* widget)
{
    std::vector<QWidget*> chain;
    for (QWidget* above = widget->parentWidget(); above != nullptr;
         above = above->isWindow() ? nullptr : above->parentWidget())
        chain.push_back(above);
    for (auto above = chain.rbegin(); above != chain.rend(); ++above) {
        if ((*above)->layout() != nullptr)
            (*above)->layout()->activate();
    }
}

void Fit(QWidget* widget, const QString& text, int room)
{
    // A font the caller set after the last fitting is the new design.
    QFont font = widget->font();
    const QVariant fitted = widget->property(kFittedFont);
    if (fitted.isValid() && fitted.value<QFont>() == font)
        font = widget->property(kDesignFont).value<QFont>();
    else
        widget->setProperty(kDesignFont, font);
    while (TextWidth(font, text) > room && Shrink(font)) { }
    widget->setProperty(kFittedFont, font);
    if (font != widget->font())
        widget->setFont(font);
}

} // namespace

void FitCaption(QAbstractButton* button)
{
    PlaceByLayouts(button);
    Fit(button, button->text(), Room(button));
}

void FitCaption(QLabel* label)
{
    // Wrapped and rich texts find their own room.
    if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return;
    PlaceByLayouts(label);
    Fit(label, label->text(), Room(label));
}

void FitTexts(QWidget* form)
{
    for (QLabel* label : form->findChildren<QLabel*>())
        FitCaption(label);
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        const bool fitted = qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button) != nullptr
            || qobject_cast<QRadioButton*>(button) != nullptr;
        if (fitted && !button->text().isEmpty())
            FitCaption(button);
    }
}

} // namespace platform::forms
