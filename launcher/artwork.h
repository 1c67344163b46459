#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace launcher {

// The launcher's background picture, drawn to the window's client size.
QPixmap DrawBackground(QSize size);

// The application's icon, also shown in the tray.
QIcon ApplicationIcon();

} // namespace launcher
