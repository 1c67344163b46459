#pragma once

#include <QPixmap>
#include <QSize>

namespace patcher {

// The picture at the left of the window: a floodlit pitch seen from above,
// drawn at start-up.
QPixmap DrawArtwork(QSize size);

} // namespace patcher
