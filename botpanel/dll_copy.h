#pragma once

#include <filesystem>

namespace botpanel {

// The database client library the bot needs: shipped beside the panel as
// "vennick.dll", copied to "libmysql.dll" in the Windows system folder.
inline constexpr const char* kShippedLibrary = "vennick.dll";
inline constexpr const char* kInstalledLibrary = "libmysql.dll";

// Copies the shipped library into the system folder unless something of
// that name is already there: a file, or a symbolic link, which is never
// followed, even one that leads nowhere. Nothing is reported: a missing
// library or one that is no regular file (never opened, so never waited
// on), an existing copy or a folder without write access leave everything as
// it was. True when a copy was made.
bool CopyDatabaseLibrary(const std::filesystem::path& programFolder, const std::filesystem::path& systemFolder);

} // namespace botpanel
