#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace patcher {

// The local date and time in the user's short date and long time forms
// joined by one blank ("15.04.2007 01:51:43" in German); the date alone at
// exactly midnight.
std::string SystemTimeText(const std::tm& local);

// The report archive's file name: the system time text with every ":" and
// "-" made ".", every blank "_", then ".lps" ("15.04.2007_01.51.43.lps").
// Any other character that cannot stand in a file name on the systems the
// archive travels to (folder separators as in "04/15/2007", and
// < > " | ? * and control characters) becomes "." as well, so every date
// form gives a name in the current folder.
std::string ArchiveName(std::string_view systemTimeText);

} // namespace patcher
