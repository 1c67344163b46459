/*
 * Reads the running executable's path from the /proc/self/exe link; an error gives an empty path
 * and thus an empty folder.
 */
#include "platform/executable_path.h"

#include <system_error>

namespace platform {

std::filesystem::path ExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return path;
}

std::filesystem::path ExecutableFolder()
{
    return ExecutablePath().parent_path();
}

} // namespace platform
