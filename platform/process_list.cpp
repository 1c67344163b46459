#include "platform/process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <memory>

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::optional<int> NumericName(const char* name)
{
    if (!*name)
        return std::nullopt;
    long value = 0;
    for (const char* p = name; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)) || value > 0x7FFFFFF)
            return std::nullopt;
        value = value * 10 + (*p - '0');
    }
    return static_cast<int>(value);
}

} // namespace

std::optional<std::vector<int>> EnumProcessIds(std::size_t maxCount)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir("/proc"));
    if (!dir)
        return std::nullopt;
    std::vector<int> ids;
    while (ids.size() < maxCount) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (const std::optional<int> pid = NumericName(entry->d_name))
            ids.push_back(*pid);
    }
    return ids;
}

std::optional<std::string> ProcessExecutableName(int pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::array<char, 4096> target {};
    const ssize_t size = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (size <= 0)
        return std::nullopt;
    std::string path(target.data(), static_cast<std::size_t>(size));
    // The kernel marks an executable that was replaced or removed after start.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty())
        return std::nullopt;
    if (name.size() > 259)
        name.resize(259);
    return name;
}

} // namespace platform
