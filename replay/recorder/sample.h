#pragma once

#include <optional>

#include "replay/demo_record.h"

namespace reelwick {

// One sample of the game: the match clock first, and while it runs (1 to
// 7199 seconds) every other value of a record, each read on its own. None
// when the clock is outside that range or any read fails.
std::optional<replay::DemoRecord> takeSample();

} // namespace reelwick
