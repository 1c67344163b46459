/*
 * A clickable label styled as a link that emits clicked() on a left-button release.
 */
#include "botpanel/link_label.h"

#include <QMouseEvent>

namespace botpanel {

LinkLabel::LinkLabel(const QString& text, QWidget* parent, int pointSize)
    : QLabel(text, parent)
{
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    linkFont.setPointSize(pointSize);
    setFont(linkFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the label's rect counts. A press dragged off the label and
    // released outside does not count. The base handler still runs in every case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace botpanel
