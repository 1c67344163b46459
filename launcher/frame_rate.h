#pragma once

#include "launcher/game_file_result.h"

#include <filesystem>

namespace launcher {

// "Frame Rate Patch" > "Install": moves the game's "data/cmn/cfg_pc_m.ini"
// aside to "cfg_pc_m.org" (refused, and no failure, when that file exists:
// a second install keeps the file saved by the first), then copies the
// launcher's "backup/cfg_pc_m.07" over the game's file.
GameFileResult InstallFrameRatePatch(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

// "Frame Rate Patch" > "Uninstall": copies the launcher's
// "backup/cfg_pc_m.org" over the game's "data/cmn/cfg_pc_m.ini".
GameFileResult UninstallFrameRatePatch(const std::filesystem::path& appDir, const std::filesystem::path& gameDir);

} // namespace launcher
