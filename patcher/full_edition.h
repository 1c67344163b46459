/*
 * Declares the edition that owns a match watch pass, hands it out as the match watch, and turns on
 * the game-length handler.
 */
#pragma once

#include "patcher/edition.h"
#include "patcher/match_watch_pass.h"

namespace patcher {

// Quaylet1.52: watches the match and writes the match report.
class FullEdition : public EditionFeatures {
public:
    // Builds the watch pass with its default options; the other constructor passes them in.
    FullEdition() = default;
    explicit FullEdition(MatchWatchPass::Options options);

    std::string Caption() const override { return "Quaylet by Tarrow 1.52"; }
    std::function<void(common::GameWindow)> MatchWatch() override;
    std::vector<std::string> FilesDeletedOnClose() const override;
    bool HasGameLengthHandler() const override { return true; }

    MatchWatchPass& watchPass() { return watchPass_; }

private:
    MatchWatchPass watchPass_;
};

} // namespace patcher
