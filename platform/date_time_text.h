#pragma once

#include <ctime>
#include <string>

namespace platform {

// The user's short date form of a local time, as the C library writes it
// (strftime "%x") for the locale the environment names (LC_ALL, LC_TIME,
// LANG): "15.04.2007" in German, "04/15/2007" in US English.
std::string ShortDateText(const std::tm& local);

// The user's long time form (strftime "%X"): "01:51:43" in German,
// "01:51:43 AM" in US English.
std::string LongTimeText(const std::tm& local);

} // namespace platform
