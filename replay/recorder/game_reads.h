#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// The 4 bytes at each address, each address with a window lookup of its own
// and all of them read together (one open of the game when every lookup
// finds the same one); none unless every one was read.
std::optional<std::vector<std::array<std::byte, 4>>> readValues(std::span<const std::uint32_t> addresses);

// 1 when the game window is minimised, else 0 (also when there is none).
int quited();

} // namespace reelwick
