#include "replay/demo_field.h"

namespace replay {

std::int32_t ParseDemoField(std::string_view field)
{
    std::size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < field.size() && isSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Fields are a few characters wide; the limit only guards a caller that
    // hands in a long text.
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value < INT32_MAX)
            value = value * 10 + (field[i] - '0');
    }
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace replay
