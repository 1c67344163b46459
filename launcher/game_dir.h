#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace launcher {

// The registry value that the game's installer writes: HKEY_LOCAL_MACHINE
// "SOFTWARE\EA SPORTS\FIFA 07", "Install Dir".
inline constexpr const char* kGameKey = "SOFTWARE\\EA SPORTS\\FIFA 07";
inline constexpr const char* kInstallDirValue = "Install Dir";

// The value's text as a 256-byte buffer holds it: up to its first zero byte;
// a value that does not fit with its terminating zero gives none.
std::optional<std::string> ReadInstallDir();

// The game's folder as a folder of this system: the stored Windows path
// ("C:\Program Files\EA SPORTS\FIFA 07\") through the Wine prefix's drives.
// Empty when the value is missing, so paths built on it are the bare names.
std::filesystem::path FindGameDir();

// A file of the game by the name the launcher gives it ("locale.ini",
// "data/cmn/cfg_pc_m.ini") below the game's folder; with the folder unknown
// (empty), the bare relative name. The game's files come from a Windows
// installer and Windows finds them whatever the case of their letters, so
// each name that does not exist as written is matched ignoring case.
std::filesystem::path GameFile(const std::filesystem::path& gameDir, const std::filesystem::path& relative);

} // namespace launcher
