#pragma once

#include <optional>
#include <string_view>

namespace patcher {

// The league radio buttons, numbered as RadioButton1..RadioButton4.
enum class League { Varlo = 1, Clanbase = 2, Other = 3, VarloOfflineEvents = 4 };

// The box entries a league's preset selects, stadium first.
struct LeaguePreset {
    int stadiumEntry;
    int gameSpeedEntry;
    int difficultyEntry;
};

// The preset a league button applies when it becomes selected; none for
// "Other", which changes nothing.
std::optional<LeaguePreset> PresetFor(League league);

// Which box's change handler asks: the stadium box decides one combination
// differently from the speed and difficulty boxes.
enum class ChangedBox { Stadium, GameSpeedOrDifficulty };

// The league button that the change handler of a box selects for the three
// box texts, compared exactly and with case.
League ClassifyBoxes(
    ChangedBox changed, std::string_view stadium, std::string_view gameSpeed, std::string_view difficulty);

} // namespace patcher
