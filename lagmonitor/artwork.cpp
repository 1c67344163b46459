/*
 * Draws the monitor's pictures with QPainter at run time: a round icon at three sizes and a
 * gradient banner at the size the caller asks for.
 */
#include "lagmonitor/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace lagmonitor {

QIcon ProgramIcon()
{
    QIcon icon;
    // One pixmap per size lets QIcon choose the closest one wherever the icon is shown.
    for (const int size : { 16, 32, 48 }) {
        QPixmap pixmap(size, size);
        // The transparent fill keeps the corners outside the circle clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0, 102, 51));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(0, 0, size, size);
        painter.setPen(Qt::white);
        QFont font;
        font.setBold(true);
        // The letter is two thirds of the icon's size: 32 pixels give a 21-pixel font.
        font.setPixelSize(size * 2 / 3);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "P");
        // Painting must end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap BannerPicture(int width, int height)
{
    // No fill is needed here because the gradient covers the whole banner.
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, QColor(0, 70, 35));
    gradient.setColorAt(1, QColor(0, 140, 70));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font;
    font.setBold(true);
    // The text is half the banner's height: a 60-pixel banner gives 30-pixel letters.
    font.setPixelSize(height / 2);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "Pingrove");
    painter.end();
    return pixmap;
}

} // namespace lagmonitor
