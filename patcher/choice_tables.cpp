/*
 * Holds the fixed entry lists of the patcher's four choice boxes. It also gives the entry each box
 * starts on. A box's shown text is turned back into a game value by searching that box's list.
 */
#include "patcher/choice_tables.h"

#include <array>

namespace patcher {
namespace {

// Entry 0 is "default", whose kLeaveAlone tells the patch loop to leave the setting untouched.
constexpr std::array kStadium = {
    ChoiceEntry { "default", kLeaveAlone },
    ChoiceEntry { "Bayarena", 12 },
    ChoiceEntry { "Euro 3", 37 },
};

constexpr std::array kGameSpeed = {
    ChoiceEntry { "default", kLeaveAlone },
    ChoiceEntry { "Slow", 0 },
    ChoiceEntry { "Normal", 1 },
    ChoiceEntry { "Faster", 2 },
};

constexpr std::array kDifficulty = {
    ChoiceEntry { "default", kLeaveAlone },
    ChoiceEntry { "Beginner", 0 },
    ChoiceEntry { "Amateur", 1 },
    ChoiceEntry { "Pro", 2 },
    ChoiceEntry { "World-Class", 3 },
    ChoiceEntry { "Uber", 4 },
};

// Every value is none, so a matching text here gives none, just as a text that matches nothing.
constexpr std::array kGameLength = {
    ChoiceEntry { "not yet available", std::nullopt },
    ChoiceEntry { "default", std::nullopt },
    ChoiceEntry { "2x2 Minutes", std::nullopt },
    ChoiceEntry { "2x4 Minutes", std::nullopt },
    ChoiceEntry { "2x6 Minutes", std::nullopt },
    ChoiceEntry { "2x8 Minutes", std::nullopt },
    ChoiceEntry { "2x10 Minutes", std::nullopt },
    ChoiceEntry { "custom", std::nullopt },
};

} // namespace

std::span<const ChoiceEntry> ChoiceEntries(ChoiceBox box)
{
    switch (box) {
    case ChoiceBox::Stadium:
        return kStadium;
    case ChoiceBox::GameSpeed:
        return kGameSpeed;
    case ChoiceBox::Difficulty:
        return kDifficulty;
    case ChoiceBox::GameLength:
        // Falls out of the switch, so the game-length list is returned.
        break;
    }
    return kGameLength;
}

int StartEntry(ChoiceBox box)
{
    // Game speed starts on entry 3, "Faster"; every other box starts on entry 0.
    return box == ChoiceBox::GameSpeed ? 3 : 0;
}

std::optional<int> ValueForText(ChoiceBox box, std::string_view text)
{
    for (const ChoiceEntry& entry : ChoiceEntries(box)) {
        if (entry.text == text)
            return entry.value;
    }
    return std::nullopt;
}

} // namespace patcher
