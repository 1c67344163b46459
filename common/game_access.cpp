#include "common/game_access.h"

#include "common/game_memory_map.h"
#include "common/window_classes.h"
#include "platform/process_memory.h"

#include <algorithm>
#include <array>
#include <bit>

namespace common {
namespace {

using platform::ProcessAccess;

// One access: the owner's process id from the window (never one kept from an
// earlier access), the process opened with the given rights, one transfer,
// and the handle closed again whatever the transfer gave.
template <typename Transfer> bool WithGameProcess(GameWindow window, ProcessAccess access, Transfer&& transfer)
{
    if (window == 0) {
        return false;
    }
    const std::optional<int> pid = platform::WindowProcessId(window);
    if (!pid) {
        return false;
    }
    const std::optional<platform::ProcessHandle> process = platform::ProcessHandle::Open(*pid, access);
    if (!process) {
        return false;
    }
    return transfer(*process);
}

ProcessAccess ReadAccess(GameUser user)
{
    return user == GameUser::Recorder ? ProcessAccess::AllAccess : ProcessAccess::VmRead;
}

template <std::size_t N>
std::optional<std::array<std::byte, N>> ReadBytes(GameWindow window, std::uint32_t address, GameUser user)
{
    std::array<std::byte, N> bytes {};
    const bool ok = WithGameProcess(
        window, ReadAccess(user), [&](const platform::ProcessHandle& process) { return process.Read(address, bytes); });
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

// Values in the game's memory are little-endian, as on this machine.
static_assert(std::endian::native == std::endian::little);

} // namespace

std::optional<GameWindow> FindGameWindow(std::string_view windowClass)
{
    return FindWindowOfClass(windowClass, kGameWindowTitle);
}

std::optional<std::int32_t> ReadGameInt(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<4>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    return std::bit_cast<std::int32_t>(*bytes);
}

std::optional<float> ReadGameFloat(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<4>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    return std::bit_cast<float>(*bytes);
}

std::optional<std::string> ReadGameText(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<game_memory::kTextWidth>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    const char* text = reinterpret_cast<const char*>(bytes->data());
    return std::string(text, std::find(text, text + bytes->size(), '\0'));
}

bool WriteGameInt(GameWindow window, std::int32_t value, std::uint32_t address)
{
    const auto bytes = std::bit_cast<std::array<std::byte, 4>>(value);
    return WithGameProcess(window, ProcessAccess::AllAccess,
        [&](const platform::ProcessHandle& process) { return process.Write(address, bytes); });
}

} // namespace common
