#include "platform/forms/caption_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QStyle>

namespace platform::forms {
namespace {

constexpr double kSmallestPoints = 5.0;
constexpr int kSmallestPixels = 7;

bool Fits(const QAbstractButton* button)
{
    const QStyle* style = button->style();
    const int margins
        = style->pixelMetric(QStyle::PM_ButtonMargin) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return QFontMetrics(button->font()).horizontalAdvance(button->text()) + margins <= button->width();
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

} // namespace

void FitCaption(QAbstractButton* button)
{
    QFont font = button->font();
    while (!Fits(button) && Shrink(font))
        button->setFont(font);
}

} // namespace platform::forms
