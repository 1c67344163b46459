#pragma once

namespace reelwick {

// The coloured title lines the recorder opens with.
void writeBanner();

} // namespace reelwick
