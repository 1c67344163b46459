#include "launcher/game_language.h"

#include "launcher/game_dir.h"
#include "platform/profile.h"
#include "platform/windows_folder.h"

#include <string>
#include <vector>

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRestartMessage
    = "Language changed. Please restart Fifa. (Fifa might crash due to unsupported language.)";

struct KeyWrite {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Writes the keys in order; every write is tried, and the result names the
// file once when any of them failed.
GameFileResult WriteKeys(
    const fs::path& file, const std::vector<KeyWrite>& writes, std::string_view success, std::string_view heading)
{
    bool allWritten = true;
    for (const KeyWrite& write : writes)
        allWritten = platform::WritePrivateProfileString(write.section, write.key, write.value, file) && allWritten;
    if (allWritten)
        return { true, std::string(success) };
    return { false, std::string(heading) + "\nThe file \"" + file.string() + "\" could not be written." };
}

} // namespace

fs::path GameLocaleIni(const fs::path& gameDir)
{
    // A bare file name given to the profile functions means the Windows folder.
    if (gameDir.empty())
        return platform::WindowsFolder() / "locale.ini";
    return GameFile(gameDir, "locale.ini");
}

GameFileResult WriteLanguage(const fs::path& gameDir, std::string_view value)
{
    return WriteKeys(GameLocaleIni(gameDir),
        {
            { "OPTIONS", "DEFAULT_TEXT_LANGUAGE", value },
            { "OPTIONS", "INSTALL_LANGUAGE", value },
            { "", "AVAILABLE_LANGS", value },
        },
        kRestartMessage, "Language not changed.");
}

GameFileResult WriteSuperstart(const fs::path& gameDir, Superstart setting)
{
    const bool on = setting == Superstart::On;
    return WriteKeys(GameLocaleIni(gameDir),
        {
            { "", "VIDEO", on ? "0" : "1" },
            { "GUI", "SKIP_TITLE", on ? "1" : "0" },
        },
        "", "Fifa Superstart not changed.");
}

} // namespace launcher
