#include "botpanel/dll_copy.h"

#include "platform/file_replace.h"

namespace botpanel {

bool CopyDatabaseLibrary(const std::filesystem::path& programFolder, const std::filesystem::path& systemFolder)
{
    // Moved into place only when whole and only under a free name: an
    // existing library is never replaced, whatever it holds, and a copy cut
    // short leaves no file that would block the next start's copy.
    return !platform::CopyFileWhole(
        programFolder / kShippedLibrary, systemFolder / kInstalledLibrary, platform::ExistingTarget::Keep);
}

} // namespace botpanel
