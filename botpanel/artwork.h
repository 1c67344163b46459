#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace botpanel {

// The logo at the top of the "Info" page, drawn at start-up.
QPixmap DrawLogo(QSize size);

// The glyph of the swap button: two arrows, up and down.
QIcon DrawSwapGlyph();

} // namespace botpanel
