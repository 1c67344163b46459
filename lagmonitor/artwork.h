#pragma once

#include <QIcon>
#include <QPixmap>

// The monitor's pictures, drawn at run time: the program's icon and the
// banner of the main window.
namespace lagmonitor {

QIcon ProgramIcon();
QPixmap BannerPicture(int width, int height);

} // namespace lagmonitor
