#include "platform/date_time_text.h"

#include <locale.h>
#include <time.h>

namespace platform {
namespace {

// Formats with the environment's locale as setlocale(LC_ALL, "") would pick
// it, without touching the process's global locale.
std::string Format(const char* format, const std::tm& local)
{
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    // An environment naming a locale that is not installed: the C locale,
    // as setlocale would leave it.
    if (!user)
        user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, format, &local, user);
    if (user)
        freelocale(user);
    return std::string(buffer, length);
}

} // namespace

std::string ShortDateText(const std::tm& local)
{
    return Format("%x", local);
}

std::string LongTimeText(const std::tm& local)
{
    return Format("%X", local);
}

} // namespace platform
