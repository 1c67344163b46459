/*
 * Paints the panel's artwork with QPainter: a logo scaled to the size asked for, and a 16 by 16
 * icon of two opposed arrows. Each function draws into a fresh pixmap of its own and returns it.
 */
#include "botpanel/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace botpanel {

QPixmap DrawLogo(QSize size)
{
    QPixmap picture(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient fills the whole pixmap, which is never cleared first, so nothing unpainted can
    // show.
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0, QColor(0, 0, 96));
    band.setColorAt(1, QColor(60, 140, 220));
    p.fillRect(QRectF(0, 0, w, h), band);

    // An IRC line in the bot's colours behind the name.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    // Four lines at 25, 40, 55 and 70 percent of the height, from 55 percent of the width to 8 px
    // short of the right edge.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(w * 0.55, h * (0.25 + 0.15 * i)), QPointF(w - 8, h * (0.25 + 0.15 * i)));

    QFont name("Sans Serif");
    name.setBold(true);
    // Sizes follow the height: at h = 60 the name is 33 px and the tagline 12 px.
    name.setPixelSize(static_cast<int>(h * 0.55));
    p.setFont(name);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(10, 0, w - 20, h * 0.8), Qt::AlignLeft | Qt::AlignVCenter, "Vennick");

    QFont tagline("Sans Serif");
    tagline.setPixelSize(static_cast<int>(h * 0.2));
    p.setFont(tagline);
    p.setPen(QColor(200, 230, 255));
    p.drawText(QRectF(12, h * 0.68, w - 24, h * 0.3), Qt::AlignLeft | Qt::AlignVCenter, "IRC match reports");
    return picture;
}

QIcon DrawSwapGlyph()
{
    QPixmap glyph(16, 16);
    // Cleared to transparent so only the two arrows show in the icon.
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 100, 0));
    QPainterPath up;
    up.moveTo(4, 1);
    up.lineTo(8, 6);
    up.lineTo(0, 6);
    up.closeSubpath();
    // The shaft, x 3 to 5 and y 6 to 14, hangs below the green head; the red arrow mirrors it on
    // the right, pointing down.
    up.addRect(3, 6, 2, 8);
    p.drawPath(up);
    p.setBrush(QColor(128, 0, 0));
    QPainterPath down;
    down.moveTo(12, 15);
    down.lineTo(16, 10);
    down.lineTo(8, 10);
    down.closeSubpath();
    down.addRect(11, 2, 2, 8);
    p.drawPath(down);
    return QIcon(glyph);
}

} // namespace botpanel
