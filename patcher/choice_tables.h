#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace patcher {

// The four choice boxes of the patcher window.
enum class ChoiceBox { Stadium, GameSpeed, Difficulty, GameLength };

// Not a game value: tells the patch loop to leave that setting of the game
// untouched.
inline constexpr int kLeaveAlone = 7;

struct ChoiceEntry {
    std::string_view text;
    // The game value the entry stands for; none for the game-length box,
    // whose choice is never written to the game.
    std::optional<int> value;
};

// The entries of a box, entry 0 first.
std::span<const ChoiceEntry> ChoiceEntries(ChoiceBox box);

// The entry a box shows when the window is built.
int StartEntry(ChoiceBox box);

// The game value for a box's text: the first entry whose text equals it
// exactly, with case. None for a text that matches no entry (typed by hand,
// or empty); the caller then keeps the value it had.
std::optional<int> ValueForText(ChoiceBox box, std::string_view text);

} // namespace patcher
