/*
 * Maps each league button to the box entries its preset selects, and maps the three box texts back
 * to the league button that a change handler selects.
 */
#include "patcher/league_presets.h"

namespace patcher {

std::optional<LeaguePreset> PresetFor(League league)
{
    switch (league) {
    case League::Varlo:
    case League::Clanbase:
        return LeaguePreset { 0, 3, 0 };
    case League::VarloOfflineEvents:
        return LeaguePreset { 0, 3, 4 };
    case League::Other:
        break;
    }
    return std::nullopt;
}

League ClassifyBoxes(
    ChangedBox changed, std::string_view stadium, std::string_view gameSpeed, std::string_view difficulty)
{
    if (stadium != "default")
        return League::Other;
    if (gameSpeed == "Faster" && difficulty == "default")
        return League::Varlo;
    // A default speed with Uber difficulty means Clanbase only when the speed or difficulty box
    // changed; the same texts stay Other when the stadium box changed.
    if (gameSpeed == "default" && difficulty == "Uber")
        return changed == ChangedBox::Stadium ? League::Other : League::Clanbase;
    if (gameSpeed == "Faster" && difficulty == "World-Class")
        return League::VarloOfflineEvents;
    return League::Other;
}

} // namespace patcher
