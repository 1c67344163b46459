#include "platform/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// Windows keeps a process's file name in MAX_PATH characters with the zero.
constexpr std::size_t kNameLimit = 259;

// The longest path the system starts a program from, its zero included.
constexpr std::size_t kLongestPath = PATH_MAX;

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

std::string ProcFile(int pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

std::string Limited(std::string name)
{
    if (name.size() > kNameLimit)
        name.resize(kNameLimit);
    return name;
}

// What follows the last "\" or "/": Windows paths under Wine use the one,
// Linux paths the other.
std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The process's first argument, from its "cmdline" file (path, taken from
// the folder): none when it cannot be read (the process has ended) and an
// empty text when it has none (a kernel thread, a zombie) or one longer than
// any path a program starts from, which names no program file. Reads at most
// that much, however long the arguments are: the kernel copies them out of
// the process's memory as they are read.
std::optional<std::string> FirstArgumentAt(int folder, const char* path)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Zeros to start with: arguments that end without a zero of their own
    // (a process that rewrote them) end where the reading ended.
    std::string argument(kLongestPath, '\0');
    std::size_t got = 0;
    while (got < argument.size()) {
        const ssize_t n = ::read(fd, argument.data() + got, argument.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0 || std::memchr(argument.data() + got, '\0', static_cast<std::size_t>(n)))
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const std::size_t end = argument.find('\0');
    if (end == std::string::npos)
        return std::string();
    argument.resize(end);
    return argument;
}

std::optional<std::string> FirstArgument(int pid)
{
    return FirstArgumentAt(AT_FDCWD, ProcFile(pid, "cmdline").c_str());
}

// The kernel's short name for the process (its "comm": the file name it
// was started from, cut to 15 bytes, unless it renamed itself), as it is: the
// file gives it unescaped, with a line end after it.
std::optional<std::string> KernelName(int pid)
{
    const int fd = ::open(ProcFile(pid, "comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::array<char, 256> buffer {};
    ssize_t got = 0;
    do
        got = ::read(fd, buffer.data(), buffer.size());
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    std::string name(buffer.data(), static_cast<std::size_t>(got));
    if (name.back() == '\n')
        name.pop_back();
    return name;
}

bool IsWineLoader(std::string_view name)
{
    for (const std::string_view loader : { "wine", "wine64", "wine-preloader", "wine64-preloader" })
        if (name == loader)
            return true;
    return false;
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
    const int folder = ::open(("/proc/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return std::nullopt;
    std::optional<std::string> name = ProcessExecutableNameIn(folder);
    ::close(folder);
    return name;
}

std::optional<std::string> ProcessExecutableNameIn(int procFolder)
{
    std::array<char, 4096> target {};
    const ssize_t size = ::readlinkat(procFolder, "exe", target.data(), target.size() - 1);
    if (size <= 0)
        return std::nullopt;
    std::string path(target.data(), static_cast<std::size_t>(size));
    // The kernel marks an executable that was replaced or removed after start.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    std::string name(BaseName(path));
    if (IsWineLoader(name)) {
        // Reading the executable's link needed the rights to the process, so
        // its arguments, which need less, are there to read too.
        const std::optional<std::string> program = FirstArgumentAt(procFolder, "cmdline");
        if (program && !BaseName(*program).empty())
            name = BaseName(*program);
    }
    if (name.empty())
        return std::nullopt;
    return Limited(std::move(name));
}

std::optional<std::vector<std::string>> SnapshotProcessNames()
{
    const std::optional<std::vector<int>> ids = EnumProcessIds(static_cast<std::size_t>(-1));
    if (!ids)
        return std::nullopt;
    std::vector<std::string> names;
    names.reserve(ids->size());
    for (const int pid : *ids) {
        const std::optional<std::string> argument = FirstArgument(pid);
        if (!argument)
            continue;
        std::string name(BaseName(*argument));
        if (name.empty()) {
            std::optional<std::string> kernel = KernelName(pid);
            if (!kernel)
                continue;
            name = std::move(*kernel);
        }
        names.push_back(Limited(std::move(name)));
    }
    return names;
}

} // namespace platform
