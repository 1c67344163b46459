#include "launcher/game_dir.h"

#include "platform/registry.h"
#include "platform/windows_path.h"

namespace launcher {
namespace {

constexpr std::size_t kBufferSize = 256;

} // namespace

std::optional<std::string> ReadInstallDir()
{
    // Opened with create, as the game's own tools do: a missing key is left
    // behind empty in the suite's hive, never in the Wine prefix.
    const std::optional<platform::registry::Key> key
        = platform::registry::Key::Create(platform::registry::Hive::LocalMachine, kGameKey);
    if (!key)
        return std::nullopt;
    std::optional<std::string> value = key->ReadString(kInstallDirValue);
    if (!value || value->size() >= kBufferSize)
        return std::nullopt;
    if (const std::size_t zero = value->find('\0'); zero != std::string::npos)
        value->resize(zero);
    return value;
}

std::filesystem::path FindGameDir()
{
    const std::optional<std::string> installDir = ReadInstallDir();
    if (!installDir || installDir->empty())
        return {};
    return platform::WindowsPathToLocal(*installDir);
}

std::filesystem::path GameFile(const std::filesystem::path& gameDir, const std::filesystem::path& relative)
{
    return platform::WindowsPathToLocal((gameDir / relative).string());
}

} // namespace launcher
