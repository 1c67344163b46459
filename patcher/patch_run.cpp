#include "patcher/patch_run.h"

#include "common/game_memory_map.h"

namespace patcher {

PatchRun::PatchRun(PatchState& state, PatchRunView& view, Options options)
    : state_(state)
    , view_(view)
    , options_(std::move(options))
{
}

PatchRun::Next PatchRun::Begin()
{
    state_.LoopState = 0;
    state_.GameWindow = common::FindGameWindow();
    state_.Stopped = false;
    return state_.GameWindow ? LoopTest() : Next::Wait;
}

void PatchRun::Wait()
{
    view_.SetStatusLine(kWaitingStatus);
    state_.GameWindow = common::FindGameWindow();
}

PatchRun::Next PatchRun::AfterWait()
{
    if (state_.LoopState == 3)
        return Next::End;
    return state_.GameWindow ? LoopTest() : Next::Wait;
}

void PatchRun::PassStart()
{
    MapChoices(state_, view_);
    if (!state_.PatchShown) {
        view_.SetStatusLine(PatchedStatus(view_));
        view_.SetButtonsEnabled(false, true);
        state_.PatchShown = true;
    }
}

void PatchRun::PassFinish()
{
    namespace memory = common::game_memory;
    // Stopped is cleared when the run begins and ends the run at a pass's end,
    // so here it can only have been set during this pass's pause. The status
    // line already reads "not running" then: nothing more goes into the game.
    // The match watch still sees the pass, as it would with the press seen at
    // the pass's end.
    if (!state_.Stopped) {
        KeepSetting(memory::kStadium, state_.ChosenStadium);
        KeepSetting(memory::kGameSpeed, state_.ChosenSpeed);
        KeepSetting(memory::kDifficulty, state_.ChosenDifficulty);
    }
    if (options_.watchMatch)
        options_.watchMatch(*state_.GameWindow);
}

PatchRun::Next PatchRun::AfterPass()
{
    if (state_.Stopped)
        return Next::End;
    return LoopTest();
}

void PatchRun::MapChoices(PatchState& state, const PatchRunView& view)
{
    auto map = [&view](ChoiceBox box, int& chosen) {
        if (const std::optional<int> value = ValueForText(box, view.BoxText(box)))
            chosen = *value;
    };
    map(ChoiceBox::Stadium, state.ChosenStadium);
    map(ChoiceBox::GameSpeed, state.ChosenSpeed);
    map(ChoiceBox::Difficulty, state.ChosenDifficulty);
}

std::string PatchRun::PatchedStatus(const PatchRunView& view)
{
    return "Patched to: Stadium: " + view.BoxText(ChoiceBox::Stadium)
        + ", Difficulty: " + view.BoxText(ChoiceBox::Difficulty) + ", Speed: " + view.BoxText(ChoiceBox::GameSpeed)
        + ", Length: " + view.BoxText(ChoiceBox::GameLength);
}

PatchRun::Next PatchRun::LoopTest() const
{
    return state_.GameWindow && state_.LoopState == 0 ? Next::Pass : Next::End;
}

void PatchRun::KeepSetting(std::uint32_t address, int chosen)
{
    if (chosen == kLeaveAlone)
        return;
    const std::optional<std::int32_t> current = common::ReadGameInt(*state_.GameWindow, address);
    if (!current || *current == chosen)
        return;
    if (writeObserver_)
        writeObserver_(address, chosen);
    common::WriteGameInt(*state_.GameWindow, chosen, address);
}

} // namespace patcher
