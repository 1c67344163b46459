#include "platform/instance_lock.h"

#include "platform/ascii_text.h"
#include "platform/codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::filesystem::path LockFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    return "/tmp";
}

std::string LockFileName(std::string_view name)
{
    std::string file = "harbinet07-" + std::to_string(::getuid()) + "-";
    for (auto byte : codec::Md5(name)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        file += hex;
    }
    return file + ".lock";
}

} // namespace

std::optional<InstanceLock> InstanceLock::TryTake(std::string_view name)
{
    const auto path = LockFolder() / LockFileName(name);
    // O_NOFOLLOW: in a shared /tmp another user's link must not redirect us.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return InstanceLock(std::move(fd));
}

std::string InstanceLock::NameForExecutable(const std::filesystem::path& executable)
{
    std::string name = std::filesystem::absolute(executable).lexically_normal().string();
    for (char& c : name)
        c = AsciiLower(c);
    return name;
}

} // namespace platform
