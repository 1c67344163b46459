#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The recorder's reads of the running game. Each one looks the game window up
// afresh and opens the game's process for that one value, so a game that
// closes or restarts between two reads is simply not found or found anew.
namespace reelwick {

// The class the recorder looks the game up by (the lookup ignores case).
inline constexpr std::string_view kRecorderGameClass = "FIFA 07Class";

// An int32 at the address, or none when the game or the value cannot be read.
std::optional<std::int32_t> readScore(std::uint32_t address);

// A float32 at the address, or none when it cannot be read.
std::optional<float> readxy(std::uint32_t address);

// 1 when the game window is minimised, else 0 (also when there is none).
int quited();

} // namespace reelwick
