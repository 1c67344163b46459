#pragma once

#include "patcher/choice_tables.h"
#include "patcher/patch_state.h"

#include <cstdint>
#include <functional>
#include <string>

namespace patcher {

// What the run needs from the window.
class PatchRunView {
public:
    virtual ~PatchRunView() = default;
    virtual std::string BoxText(ChoiceBox box) const = 0;
    virtual void SetStatusLine(const std::string& text) = 0;
    virtual void SetButtonsEnabled(bool install, bool remove) = 0;
};

// The patch run behind "Install Patch", cut at the points where the window
// may act: the driver calls the step that the previous one names, waits each
// pause in the window's event loop, and between a step and its After... call
// lets the window handle its messages. The steps keep the run's order; only
// the pauses and the message handling sit outside them.
//
//   Begin
//   waiting step: pause, Wait, messages, AfterWait
//   pass:         PassStart, pause, PassFinish, messages, AfterPass
class PatchRun {
public:
    enum class Next { Wait, Pass, End };

    struct Options {
        // The match watch of a pass (reading the match state and clock and all
        // that follows from them); empty for an edition that watches no match.
        std::function<void(common::GameWindow)> watchMatch;
    };

    // Test seam: told of every write into the game (address, value) before
    // it is made.
    void SetWriteObserver(std::function<void(std::uint32_t, std::int32_t)> observer)
    {
        writeObserver_ = std::move(observer);
    }

    static constexpr std::uint32_t kPauseMs = 500;
    static constexpr const char* kWaitingStatus = "Patching in Progess, please start Fifa 07";
    static constexpr const char* kIdleStatus = "not running";

    PatchRun(PatchState& state, PatchRunView& view, Options options);

    // Starts a run: looks for the game once.
    Next Begin();
    // A waiting step after its pause: the status line and a new lookup of the
    // game.
    void Wait();
    // After the waiting step's messages.
    Next AfterWait();
    // The start of a pass: the boxes to game values and, on the first pass,
    // the status line and the buttons. The pause follows.
    void PassStart();
    // The rest of the pass after its pause: the writes of the three settings,
    // left out when the run was stopped during the pause, and the match watch.
    void PassFinish();
    // After the pass's messages.
    Next AfterPass();

    // The text-to-value mapping of the three boxes into the chosen values.
    static void MapChoices(PatchState& state, const PatchRunView& view);
    // The "Patched to: Stadium: " status line for the boxes' texts.
    static std::string PatchedStatus(const PatchRunView& view);

private:
    Next LoopTest() const;
    void KeepSetting(std::uint32_t address, int chosen);

    PatchState& state_;
    PatchRunView& view_;
    Options options_;
    std::function<void(std::uint32_t, std::int32_t)> writeObserver_;
};

} // namespace patcher
