#pragma once

#include "launcher/game_file_result.h"

#include <filesystem>

namespace launcher {

// "Backup" > "Create": copies the game's "locale.ini" and
// "data/input/devdata.dat" into the launcher's "backups/fifa07/", creating
// the folders and replacing an older backup. The caller asks first. The two
// copies are made one after the other, each whatever came of the other:
// "Backup created." when both worked, else a message that names the file
// copied, if any, and each one that was not, with the reason.
GameFileResult CreateBackup(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

// "Backup" > "Restore": copies both files back over the game's, with the
// same messages ("Backup restored." when both worked). The caller asks
// first.
GameFileResult RestoreBackup(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

} // namespace launcher
