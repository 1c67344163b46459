/*
 * Paints the window's side picture in one pass onto a pixmap of the given size. Every shape is
 * placed in fractions of the width and height, so the picture scales with the size. The sky takes
 * the top 30%, the striped pitch the rest, and the markings, glows, ball and title are drawn over
 * them in that order.
 */
#include "patcher/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace patcher {

QPixmap DrawArtwork(QSize size)
{
    QPixmap picture(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // Night sky fading into the stands.
    QLinearGradient sky(0, 0, 0, h * 0.3);
    sky.setColorAt(0, QColor(10, 16, 40));
    sky.setColorAt(1, QColor(40, 48, 70));
    p.fillRect(QRectF(0, 0, w, h * 0.3), sky);

    // Pitch in alternating stripes.
    const QRectF pitch(0, h * 0.3, w, h * 0.7);
    for (int i = 0; i < 8; ++i) {
        // Each stripe is one pixel taller than an eighth of the pitch, so rounding leaves no gap;
        // for h = 400 the pitch is 280 high and the stripes are 36 tall, starting every 35.
        const QRectF stripe(0, pitch.top() + pitch.height() * i / 8, w, pitch.height() / 8 + 1);
        p.fillRect(stripe, i % 2 ? QColor(34, 120, 48) : QColor(42, 138, 56));
    }

    // Touch lines, halfway line, centre circle and penalty box.
    p.setPen(QPen(QColor(235, 240, 235), 2));
    // The markings sit 12 pixels in from the sides and 10 from the top and bottom of the pitch.
    const QRectF field = pitch.adjusted(12, 10, -12, -10);
    p.drawRect(field);
    p.drawLine(QPointF(field.left(), field.center().y()), QPointF(field.right(), field.center().y()));
    p.drawEllipse(field.center(), w * 0.14, w * 0.14);
    // The penalty box is 44% of the width wide, centred, and stands on the field's bottom line.
    p.drawRect(QRectF(field.center().x() - w * 0.22, field.bottom() - h * 0.12, w * 0.44, h * 0.12));

    // Floodlight glows.
    for (const qreal x : { w * 0.12, w * 0.88 }) {
        QRadialGradient glow(QPointF(x, h * 0.08), w * 0.22);
        glow.setColorAt(0, QColor(255, 250, 210, 220));
        glow.setColorAt(1, QColor(255, 250, 210, 0));
        // The pen is dropped so the glows have no outline; the ball sets its own pen and brush
        // afterwards.
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, h * 0.08), w * 0.22, w * 0.22);
    }

    // The ball on the centre spot.
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(field.center(), 6, 6);

    // The program's name.
    QFont font("Sans Serif", 18, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(250, 250, 250));
    p.drawText(QRectF(0, h * 0.05, w, h * 0.2), Qt::AlignCenter, "Quaylet");
    return picture;
}

} // namespace patcher
