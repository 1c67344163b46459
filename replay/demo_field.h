#pragma once

#include <cstdint>
#include <string_view>

namespace replay {

// Converts one fixed-width field the way every demo reader does: leading white
// space skipped, an optional sign, then decimal digits up to the first
// character that is not a digit. A field without digits counts 0.
std::int32_t ParseDemoField(std::string_view field);

} // namespace replay
