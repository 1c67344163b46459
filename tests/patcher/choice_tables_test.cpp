/*
 * Checks the patcher's choice boxes and league presets. ValueForText maps a box's text to the
 * number written to the game, and ChoiceEntries and StartEntry give each box's list and its first
 * selection. ClassifyBoxes picks a league from the stadium, speed and difficulty texts, and
 * PresetFor gives the entries a league button sets. The last test ties presets back to the
 * classifier, so each preset's entries must select its own league again.
 */
#include "patcher/choice_tables.h"
#include "patcher/league_presets.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace patcher {
namespace {

// One lookup: value is empty where the box has no game value for the text.
struct TextCase {
    ChoiceBox box;
    std::string_view text;
    std::optional<int> value;
};

// "default" maps to 7 in each of the three boxes whose choice reaches the game.
constexpr std::array kTextCases = {
    TextCase { ChoiceBox::Stadium, "default", 7 },
    TextCase { ChoiceBox::Stadium, "Bayarena", 12 },
    TextCase { ChoiceBox::Stadium, "Euro 3", 37 },
    TextCase { ChoiceBox::GameSpeed, "default", 7 },
    TextCase { ChoiceBox::GameSpeed, "Slow", 0 },
    TextCase { ChoiceBox::GameSpeed, "Normal", 1 },
    TextCase { ChoiceBox::GameSpeed, "Faster", 2 },
    TextCase { ChoiceBox::Difficulty, "default", 7 },
    TextCase { ChoiceBox::Difficulty, "Beginner", 0 },
    TextCase { ChoiceBox::Difficulty, "Amateur", 1 },
    TextCase { ChoiceBox::Difficulty, "Pro", 2 },
    TextCase { ChoiceBox::Difficulty, "World-Class", 3 },
    TextCase { ChoiceBox::Difficulty, "Uber", 4 },
    // Texts that match no entry: compared exactly, with case.
    TextCase { ChoiceBox::GameSpeed, "faster", std::nullopt },
    TextCase { ChoiceBox::GameSpeed, "Faster ", std::nullopt },
    TextCase { ChoiceBox::Stadium, "", std::nullopt },
    TextCase { ChoiceBox::Stadium, "Slow", std::nullopt },
    TextCase { ChoiceBox::Difficulty, "World Class", std::nullopt },
    // The game length is never written to the game.
    TextCase { ChoiceBox::GameLength, "2x4 Minutes", std::nullopt },
};

TEST(ChoiceTables, EveryTextGivesItsGameValue)
{
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(ValueForText(c.box, c.text), c.value) << "text \"" << c.text << "\"";
}

TEST(ChoiceTables, EntriesAndStartEntriesAsTheWindowShowsThem)
{
    struct BoxCase {
        ChoiceBox box;
        std::size_t count;
        std::string_view start;
    };
    // count is the length of the box's list, and start is the text at the index StartEntry returns
    // into that list.
    constexpr std::array boxes = {
        BoxCase { ChoiceBox::Stadium, 3, "default" },
        BoxCase { ChoiceBox::GameSpeed, 4, "Faster" },
        BoxCase { ChoiceBox::Difficulty, 6, "default" },
        BoxCase { ChoiceBox::GameLength, 8, "not yet available" },
    };
    for (const BoxCase& c : boxes) {
        const auto entries = ChoiceEntries(c.box);
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_EQ(entries[static_cast<std::size_t>(StartEntry(c.box))].text, c.start);
    }
    // The game length list ends with its "custom" entry.
    EXPECT_EQ(ChoiceEntries(ChoiceBox::GameLength).back().text, "custom");
}

// Each row gives the expected league twice: once as if the stadium box had changed, once as if the
// speed or difficulty box had.
struct ClassifyCase {
    std::string_view stadium, speed, difficulty;
    League fromStadium;
    League fromSpeedOrDifficulty;
};

// The rows differ only for default/default/Uber, which is Clanbase when speed or difficulty
// changed but Other when the stadium did.
constexpr std::array kClassifyCases = {
    ClassifyCase { "default", "Faster", "default", League::Varlo, League::Varlo },
    ClassifyCase { "default", "default", "Uber", League::Other, League::Clanbase },
    ClassifyCase { "default", "Faster", "World-Class", League::VarloOfflineEvents, League::VarloOfflineEvents },
    ClassifyCase { "Euro 3", "Faster", "default", League::Other, League::Other },
    ClassifyCase { "default", "faster", "default", League::Other, League::Other },
    ClassifyCase { "default", "Slow", "default", League::Other, League::Other },
    ClassifyCase { "Bayarena", "default", "Uber", League::Other, League::Other },
    ClassifyCase { "", "", "", League::Other, League::Other },
};

TEST(LeaguePresets, ClassifierSelectsTheLeagueForTheThreeTexts)
{
    for (const ClassifyCase& c : kClassifyCases) {
        SCOPED_TRACE(std::string(c.stadium) + "/" + std::string(c.speed) + "/" + std::string(c.difficulty));
        EXPECT_EQ(ClassifyBoxes(ChangedBox::Stadium, c.stadium, c.speed, c.difficulty), c.fromStadium);
        EXPECT_EQ(ClassifyBoxes(ChangedBox::GameSpeedOrDifficulty, c.stadium, c.speed, c.difficulty),
            c.fromSpeedOrDifficulty);
    }
}

// Each preset's entries are turned back into texts and classified as a speed or difficulty change.
// Clanbase is left out of this loop because its entries classify as Varlo.
TEST(LeaguePresets, PresetsSelectEntriesThatClassifyBackToTheirLeague)
{
    for (League league : { League::Varlo, League::VarloOfflineEvents }) {
        const std::optional<LeaguePreset> preset = PresetFor(league);
        ASSERT_TRUE(preset);
        const auto text
            = [](ChoiceBox box, int entry) { return ChoiceEntries(box)[static_cast<std::size_t>(entry)].text; };
        EXPECT_EQ(ClassifyBoxes(ChangedBox::GameSpeedOrDifficulty, text(ChoiceBox::Stadium, preset->stadiumEntry),
                      text(ChoiceBox::GameSpeed, preset->gameSpeedEntry),
                      text(ChoiceBox::Difficulty, preset->difficultyEntry)),
            league);
    }
    // Clanbase's preset is Varlo's: default, Faster, default.
    const std::optional<LeaguePreset> clanbase = PresetFor(League::Clanbase);
    ASSERT_TRUE(clanbase);
    EXPECT_EQ(clanbase->stadiumEntry, 0);
    EXPECT_EQ(clanbase->gameSpeedEntry, 3);
    EXPECT_EQ(clanbase->difficultyEntry, 0);
    const std::optional<LeaguePreset> offline = PresetFor(League::VarloOfflineEvents);
    ASSERT_TRUE(offline);
    // The offline preset must classify back to VarloOfflineEvents, which needs World-Class, so
    // entry 4 is that difficulty.
    EXPECT_EQ(offline->difficultyEntry, 4);
    // Other has no preset, so the lookup is empty.
    EXPECT_FALSE(PresetFor(League::Other));
}

} // namespace
} // namespace patcher
