/*
 * Paints the launcher's art in code with QPainter. DrawBackground fills a picture of the requested
 * size with a sky-to-pitch gradient, draws white pitch markings and a title over it;
 * ApplicationIcon draws a 32 x 32 ball. They share only the two colour constants.
 */
#include "launcher/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace launcher {
namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kPitchGreen(0x2E, 0x8B, 0x3A);

} // namespace

QPixmap DrawBackground(QSize size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient; the stops at 0.55 and 0.56 are almost equal, giving a hard edge between
    // sky and grass. For a height of 400 the sky ends near 220 and the green starts near 224.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, kSkyBlue.lighter(115));
    sky.setColorAt(0.55, kSkyBlue);
    sky.setColorAt(0.56, kPitchGreen.lighter(120));
    sky.setColorAt(1, kPitchGreen);
    painter.fillRect(picture.rect(), sky);

    // Pitch markings below the buttons.
    painter.setPen(QPen(QColor(255, 255, 255, 170), 2));
    const int middle = size.width() / 2;
    // At 56 percent of the height, so the halfway line sits on the grass edge: a height of 400
    // gives 224.
    const int lineTop = size.height() * 56 / 100;
    painter.drawLine(0, lineTop, size.width(), lineTop);
    // A 120 x 60 ellipse centred 20 pixels above the bottom, so its lower half runs off the
    // picture.
    painter.drawEllipse(QPoint(middle, size.height() - 20), 60, 30);
    painter.drawLine(middle, lineTop, middle, size.height());

    QFont title("Comic Sans MS");
    title.setPixelSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 255, 255, 220));
    // Centred in a 40-pixel band starting 110 pixels above the bottom edge.
    painter.drawText(QRect(0, size.height() - 110, size.width(), 40), Qt::AlignCenter, "Harbinet 07");
    return picture;
}

QIcon ApplicationIcon()
{
    QPixmap picture(32, 32);
    // A new QPixmap has undefined contents, so it is cleared to keep the corners outside the ball
    // transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setBrush(Qt::black);
    QPainterPath patch;
    // A five-point black patch in the middle of the ball.
    patch.addPolygon(QPolygonF({ QPointF(16, 9), QPointF(22, 13), QPointF(20, 20), QPointF(12, 20), QPointF(10, 13) }));
    painter.drawPath(patch);
    return QIcon(picture);
}

} // namespace launcher
