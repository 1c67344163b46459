#include "platform/decimal_separator.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace platform {

char DecimalSeparator()
{
    // The environment's locale, whatever the program set for itself.
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    const char separator = (radix && radix[0] && !radix[1]) ? radix[0] : '.';
    ::freelocale(user);
    return separator;
}

} // namespace platform
