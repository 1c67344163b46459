/*
 * Reads values out of the running game's memory for the recorder. Each function finds the game
 * window by kRecorderGameClass and passes it to the common access layer, which reads as
 * GameUser::Recorder. A window that cannot be found gives none, or 0 from quited.
 */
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

std::optional<std::vector<std::array<std::byte, 4>>> readValues(std::span<const std::uint32_t> addresses)
{
    std::vector<common::GameValue> values(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // The lookup is inside the loop, so every address carries the window found for it. An
        // empty span still reaches ReadGameValues with nothing to read, and the result is an empty
        // vector rather than none.
        const auto window = common::FindGameWindow(kRecorderGameClass);
        if (!window)
            return std::nullopt;
        values[i].window = *window;
        values[i].address = addresses[i];
    }
    common::ReadGameValues(values, common::GameUser::Recorder);
    std::vector<std::array<std::byte, 4>> bytes;
    bytes.reserve(values.size());
    for (const common::GameValue& value : values) {
        // One unread value discards the values that were read, so a caller never gets a partial
        // vector.
        if (!value.read)
            return std::nullopt;
        bytes.push_back(value.bytes);
    }
    return bytes;
}

int quited()
{
    const auto window = common::FindGameWindow(kRecorderGameClass);
    return window && platform::IsIconic(*window) ? 1 : 0;
}

} // namespace reelwick
