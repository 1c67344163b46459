#pragma once

#include "launcher/game_file_result.h"

#include <filesystem>

namespace launcher {

// "Backup" > "Create": copies the game's "locale.ini" and
// "data/input/devdata.dat" into the launcher's "backups/fifa07/", creating
// the folders and replacing an older backup. The caller asks first.
GameFileResult CreateBackup(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

// "Backup" > "Restore": copies both files back over the game's. The caller
// asks first.
GameFileResult RestoreBackup(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

} // namespace launcher
