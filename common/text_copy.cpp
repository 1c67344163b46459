/*
 * Copies part of a text by 1-based start and count, clamped to the text.
 */
#include "common/text_copy.h"

#include <algorithm>

namespace common {

std::string CopyText(std::string_view text, long start, long count)
{
    const long first = std::max(start, 1L);
    const long length = static_cast<long>(text.size());
    if (first > length || count < 1)
        return {};
    // Example: "abcdef" with start 5 and count 9 takes 2 characters, "ef".
    const long taken = std::min(count, length - first + 1);
    return std::string(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(taken)));
}

} // namespace common
