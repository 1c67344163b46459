#include "launcher/game_language.h"

#include "launcher/game_dir.h"
#include "platform/concat.h"
#include "platform/profile.h"
#include "platform/windows_folder.h"

#include <string>
#include <vector>

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRestartMessage
    = "Language changed. Please restart Fifa. (Fifa might crash due to unsupported language.)";

// Writes the keys in order, in one write of the file: all of them or, when
// that fails, none, and the result names the file and the reason.
GameFileResult WriteKeys(const fs::path& file, const std::vector<platform::ProfileWrite>& writes,
    std::string_view success, std::string_view heading)
{
    const std::error_code error = platform::WritePrivateProfileStrings(file, writes);
    if (!error)
        return { true, std::string(success) };
    return { false,
        platform::Concat(
            { heading, "\nThe file \"", file.string(), "\" could not be written: ", error.message(), "." }) };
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
