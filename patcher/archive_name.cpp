/*
 * Turns a local time into the report's time text, then into an archive file name by replacing each
 * character a file name cannot hold.
 */
#include "patcher/archive_name.h"

#include "platform/ascii_text.h"
#include "platform/date_time_text.h"

namespace patcher {

std::string SystemTimeText(const std::tm& local)
{
    const std::string date = platform::ShortDateText(local);
    // Only exactly 00:00:00 drops the time part, so the text is then the short date alone.
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return date;
    return date + " " + platform::LongTimeText(local);
}

std::string ArchiveName(std::string_view systemTimeText)
{
    std::string name;
    for (const char c : systemTimeText) {
        // For example "15.04.2007 01:51:43" becomes "15.04.2007_01.51.43" before ".lps" is added;
        // bytes without a case of their own pass through unless they are control bytes.
        switch (c) {
        case ' ':
            name += '_';
            break;
        case ':':
        case '-':
        case '/':
        case '\\':
        case '<':
        case '>':
        case '"':
        case '|':
        case '?':
        case '*':
            name += '.';
            break;
        default:
            name += platform::IsControlByte(c) ? '.' : c;
        }
    }
    return name + ".lps";
}

} // namespace patcher
