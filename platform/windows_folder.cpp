#include "platform/windows_folder.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

std::filesystem::path DataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return data;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share";
    // Without a home the suite's data stays in the working folder rather
    // than landing at the top of the file system.
    return std::filesystem::current_path() / ".local" / "share";
}

} // namespace

std::filesystem::path WindowsFolder()
{
    if (const char* windir = std::getenv("windir"); windir && *windir)
        return windir;
    auto folder = DataHome() / "harbinet07" / "windows";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path SystemFolder()
{
    auto folder = WindowsFolder() / "system32";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace platform
