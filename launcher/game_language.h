#pragma once

#include "launcher/game_file_result.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace launcher {

// One item of the "Fifa Menu Language" submenu: its object name and caption,
// and the value written to the game's "locale.ini" (a blank, then three
// lower-case letters; the blank is part of the value).
struct LanguageItem {
    std::string_view name;
    std::string_view value;
};

// The 18 items in menu order.
inline constexpr std::array<LanguageItem, 18> kLanguageItems = { {
    { "german", " ger" },
    { "english", " eng" },
    { "french", " fre" },
    { "italian", " ita" },
    { "portugese", " por" },
    { "mexican", " mex" },
    { "spanish", " spa" },
    { "korean", " kor" },
    { "hungarian", " hun" },
    { "swedish", " swe" },
    { "dutch", " dut" },
    { "danish", " dan" },
    { "greek", " gre" },
    { "chinese", " chi" },
    { "norwegian", " nor" },
    { "polish", " pol" },
    { "japanese", " jap" },
    { "thai", " tha" },
} };

// The game's "locale.ini": in the game's folder, or, when that folder is not
// known (empty), the bare name, which the profile functions place in the
// Windows folder.
std::filesystem::path GameLocaleIni(const std::filesystem::path& gameDir);

// Sets the game's text language: DEFAULT_TEXT_LANGUAGE and INSTALL_LANGUAGE in
// section "OPTIONS", then AVAILABLE_LANGS above the first section, each to
// `value` exactly. The message is the restart notice when all three writes
// worked.
GameFileResult WriteLanguage(const std::filesystem::path& gameDir, std::string_view value);

// "Fifa Superstart": On skips the intro video and the title screen (VIDEO=0
// above the first section, then SKIP_TITLE=1 in "GUI"), Off plays them again
// (1, then 0). No message when both writes worked.
enum class Superstart { On, Off };
GameFileResult WriteSuperstart(const std::filesystem::path& gameDir, Superstart setting);

} // namespace launcher
