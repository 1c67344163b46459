#pragma once

#include <ctime>

namespace testsupport {

// A local calendar time from its parts as people write them (month 1-12).
// Whether daylight saving applies is left for mktime to work out.
inline std::tm LocalTm(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

// The moment at which the local clock shows that time.
inline std::time_t LocalTimeT(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = LocalTm(year, month, day, hour, minute, second);
    return std::mktime(&t);
}

} // namespace testsupport
