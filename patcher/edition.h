#pragma once

#include "common/game_access.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace patcher {

// What sets the two editions of the patcher apart. Each program is built
// with one of the two implementations (full_edition.cpp, reduced_edition.cpp).
class EditionFeatures {
public:
    virtual ~EditionFeatures() = default;

    // The window's caption.
    virtual std::string Caption() const = 0;
    // The match watch that follows the settings in every pass; empty for an
    // edition that watches no match.
    virtual std::function<void(common::GameWindow)> MatchWatch() { return {}; }
    // The report's list files, deleted from the current folder at closing.
    virtual std::vector<std::string> FilesDeletedOnClose() const { return {}; }
    // Whether the game-length box has a change handler.
    virtual bool HasGameLengthHandler() const { return false; }
};

// The edition this program is built as.
std::unique_ptr<EditionFeatures> MakeEdition();

} // namespace patcher
