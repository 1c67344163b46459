#pragma once

#include "common/game_access.h"

#include <optional>

namespace patcher {

// The state that the patch run shares with the window's handlers. All zero
// when the program starts.
struct PatchState {
    // 0: the run may go on; 1: "Remove Patch" was pressed; 3: the window is
    // closing.
    int LoopState = 0;
    // The "Patched to: Stadium: " status line has been shown in this run.
    bool PatchShown = false;
    // Set by "Remove Patch" and by closing; the run ends at the end of its
    // current pass when it finds it set, and a pass that finds it set after
    // its pause writes nothing more into the game.
    bool Stopped = false;
    // The game values of the current box entries; kLeaveAlone leaves that
    // setting of the game untouched.
    int ChosenStadium = 0;
    int ChosenSpeed = 0;
    int ChosenDifficulty = 0;
    // The game window found at the start of the run; never looked up again
    // once found.
    std::optional<common::GameWindow> GameWindow;
};

} // namespace patcher
