#pragma once

#include <string>

namespace patcher {

// A report whose archive could not be made is the player's only copy of that
// match: its list files wait in a folder of their own below this one, beside
// the program, named after the archive the report is to have ("kept
// reports/15.04.2007_01.51.43/match.lst", ...), until the archive is made.
// Everything here works in the current folder, which the patch pass has made
// the program's folder.
inline constexpr const char* kKeptReportsFolder = "kept reports";

// The report archive's name itself when no file has it, else the first of
// "<name>_2.lps", "<name>_3.lps", ... that no file has; empty when none is
// free. An archive never replaces another.
std::string FreeArchiveName(const std::string& archiveName);

// Moves the report's list files that are in the current folder into a new
// folder of their own, named after the archive (without ".lps"; the next free
// name). True when there were none or all of them moved; false, with every
// file where it was, when that cannot be done.
bool KeepReport(const std::string& archiveName);

// Keeps the list files in the current folder as KeepReport does, named after
// the report's time in its "match.lst", else after the files' time: what an
// earlier run left there is a report that it could not pack.
bool KeepListFiles();

// Packs every kept report into an archive in the current folder, named after
// the report's folder (the next free name), and removes the folder once the
// archive is made. A report whose archive cannot be made stays for a later
// try; a failed try leaves nothing behind.
void PackKeptReports();

} // namespace patcher
