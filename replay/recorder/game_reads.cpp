#include "replay/recorder/game_reads.h"

#include "common/game_access.h"
#include "platform/window.h"

namespace reelwick {

std::optional<std::int32_t> readScore(std::uint32_t address)
{
    const auto window = common::FindGameWindow(kRecorderGameClass);
    if (!window)
        return std::nullopt;
    return common::ReadGameInt(*window, address, common::GameUser::Recorder);
}

std::optional<float> readxy(std::uint32_t address)
{
    const auto window = common::FindGameWindow(kRecorderGameClass);
    if (!window)
        return std::nullopt;
    return common::ReadGameFloat(*window, address, common::GameUser::Recorder);
}

int quited()
{
    const auto window = common::FindGameWindow(kRecorderGameClass);
    return window && platform::IsIconic(*window) ? 1 : 0;
}

} // namespace reelwick
