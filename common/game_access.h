#pragma once

#include "platform/window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Finding the running game and reading or writing single values in its
// memory. Every access takes the process id from the window afresh, opens the
// process for that one value and closes it again; nothing is cached.
namespace common {

using GameWindow = platform::WindowHandle;

inline constexpr std::string_view kGameWindowClass = "Fifa 07Class"; // the recorder passes "FIFA 07Class"
inline constexpr std::string_view kGameWindowTitle = "FIFA 07";

// The game's main window; none when the game is not running or has not yet
// opened its window. The class is compared ignoring case; the game's window
// under Wine, whose class shows as "fifa07.exe", matches too.
std::optional<GameWindow> FindGameWindow(std::string_view windowClass = kGameWindowClass);

// Who asks decides the rights: the patchers read with read rights and write
// with all rights; the recorder reads with all rights.
enum class GameUser { Patcher, Recorder };

// A read whose access fails gives no value.
std::optional<std::int32_t> ReadGameInt(GameWindow window, std::uint32_t address, GameUser user = GameUser::Patcher);
std::optional<float> ReadGameFloat(GameWindow window, std::uint32_t address, GameUser user = GameUser::Patcher);
// 50 bytes, cut at the first zero byte; all 50 when there is none.
std::optional<std::string> ReadGameText(GameWindow window, std::uint32_t address, GameUser user = GameUser::Patcher);

// One 4-byte value of the game, from the process of the window its own
// lookup found.
struct GameValue {
    GameWindow window = 0;
    std::uint32_t address = 0;
    std::array<std::byte, 4> bytes {};
    bool read = false;
};

// Reads the values; those whose windows belong to one process with one open
// of it (through the memory gate, one request), all of them or none. A
// refusal is told as for single reads.
void ReadGameValues(std::span<GameValue> values, GameUser user);

// Writes the 4 bytes of the value at the address (the patchers only); false
// when the access fails.
bool WriteGameInt(GameWindow window, std::int32_t value, std::uint32_t address);

// The first time in a run that the system refuses to open the game's process
// (EACCES, EPERM: the game runs as another user, or the kernel lets only a
// program with the tracing right read another's memory, and the memory gate
// that holds it is missing or refused), the notice gets a text that says so,
// with the reason and what to do. The access fails as any
// other; later refusals say nothing. By default the text goes to standard
// error; a program with a console of its own gives its own notice.
using AccessRefusedNotice = std::function<void(const std::string& text)>;
void SetAccessRefusedNotice(AccessRefusedNotice notice);

} // namespace common
