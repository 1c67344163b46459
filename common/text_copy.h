#pragma once

#include <string>
#include <string_view>

namespace common {

// The part of text that starts at the 1-based position start and is count
// characters long. Empty when text is shorter than start or count is below
// 1; otherwise count is cut to what remains from start. A start below 1
// counts as 1.
std::string CopyText(std::string_view text, long start, long count);

} // namespace common
