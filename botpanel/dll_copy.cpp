#include "botpanel/dll_copy.h"

#include <system_error>

namespace botpanel {

bool CopyDatabaseLibrary(const std::filesystem::path& programFolder, const std::filesystem::path& systemFolder)
{
    // Without options the copy refuses an existing target, whatever it holds.
    std::error_code error;
    const bool copied = std::filesystem::copy_file(
        programFolder / kShippedLibrary, systemFolder / kInstalledLibrary, std::filesystem::copy_options::none, error);
    return copied && !error;
}

} // namespace botpanel
