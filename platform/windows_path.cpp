/*
 * Turns a path written by a Windows program into a local path. A drive prefix maps into
 * WinePrefix()/dosdevices/<lower-case letter>:, and a leading separator makes the result absolute.
 * Each name from Components is then appended using the spelling SpellingIn finds in the folder
 * built so far.
 */
#include "platform/windows_path.h"

#include "platform/ascii_text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits on both separators and drops empty names, so "\\a//b\\" gives {"a","b"}.
std::vector<std::string_view> Components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry of the folder that is the name, or failing that the first one
// that differs from it only in the case of its letters.
std::string SpellingIn(const fs::path& folder, std::string_view name)
{
    const std::string exact(name);
    std::error_code error;
    // A name that exists as written is kept, and symlink_status counts a dangling link as
    // existing.
    if (name == "." || name == ".." || fs::symlink_status(folder / exact, error).type() != fs::file_type::not_found)
        return exact;
    // An empty folder (a relative path's start) is searched as the working folder.
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
    // Any error, such as a missing folder, ends the scan and the name stays as written.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string entry = entries->path().filename().string();
        if (EqualsIgnoringAsciiCase(entry, name))
            return entry;
    }
    return exact;
}

} // namespace

fs::path WinePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".wine";
    // With neither set, a drive path becomes the relative "dosdevices/c:…".
    return {};
}

fs::path WindowsPathToLocal(std::string_view windowsPath)
{
    fs::path local;
    if (windowsPath.size() >= 2 && IsDriveLetter(windowsPath[0]) && windowsPath[1] == ':') {
        // "D:" becomes "d:".
        const std::string drive { AsciiLower(windowsPath[0]), ':' };
        local = WinePrefix() / "dosdevices" / drive;
        windowsPath.remove_prefix(2);
    } else if (!windowsPath.empty() && (windowsPath.front() == '\\' || windowsPath.front() == '/')) {
        local = "/";
    }
    for (const std::string_view name : Components(windowsPath))
        local /= SpellingIn(local, name);
    return local;
}

} // namespace platform
