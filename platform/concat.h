#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Joins texts in one allocation. Also the form GCC's optimiser reads without
// the false -Wrestrict / -Wmaybe-uninitialized alarms that chains of
// `"literal" + std::string` raise in optimised builds.
inline std::string Concat(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

} // namespace platform
