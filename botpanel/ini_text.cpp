#include "botpanel/ini_text.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace botpanel {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest start of a text that forms a decimal number: blanks, a sign,
// digits with at most one point, an exponent. The C library would also take
// hexadecimal numbers, "inf" and "nan", which are not decimal numbers.
std::string DecimalPrefix(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    }
    if (digits == 0)
        return "0";
    std::size_t end = at;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            while (exponent < text.size() && IsDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    return std::string(text.substr(0, end));
}

} // namespace

int ReadNumber(std::string_view value)
{
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text = DecimalPrefix(value);
    const double number = ::strtod_l(text.c_str(), nullptr, cLocale);
    if (!std::isfinite(number) || number >= static_cast<double>(INT_MAX))
        return std::signbit(number) ? INT_MIN : INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(number));
}

std::string FirstLine(std::string_view text)
{
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

} // namespace botpanel
