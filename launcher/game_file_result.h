#pragma once

#include <string>

namespace launcher {

// What one of the Tools menu's game-file actions achieved: the text to show
// the user (the action's own message when every step worked, else a message
// naming the file that could not be copied or written, and where a step
// worked beside it, what that step did; empty when the action has nothing to
// say), and whether every step worked.
struct GameFileResult {
    bool succeeded = true;
    std::string message;
};

} // namespace launcher
