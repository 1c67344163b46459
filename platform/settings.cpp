/*
 * Looks up named settings from a file of overrides and a built-in table. On the first Get the file
 * named by the environment variable is parsed into a map under a mutex and kept in one
 * process-wide store, so later calls never read the file again. Get answers from that map first
 * and only then scans the default table. ReloadForTests replaces the kept map with a fresh parse.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "platform/settings_defaults.h"

namespace platform::settings {
namespace {

// Strips spaces, tabs, CR and LF at both ends; " a b\r" gives "a b", and text of blanks only gives
// an empty view.
std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::map<std::string, std::string, std::less<>> ReadOverrides()
{
    std::map<std::string, std::string, std::less<>> values;
    const char* path = std::getenv(kFileVariable);
    if (path == nullptr || *path == '\0')
        return values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == '#')
            continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(text.substr(0, equals));
        if (name.empty())
            continue;
        values[std::string(name)] = std::string(TrimBlanks(text.substr(equals + 1)));
    }
    return values;
}

struct Store {
    std::mutex mutex;
    // Empty until the first Get; a file with no settings leaves an empty map here, not none, so it
    // is not read again.
    std::optional<std::map<std::string, std::string, std::less<>>> overrides;
};

Store& TheStore()
{
    static Store store;
    return store;
}

} // namespace

std::string Get(std::string_view name)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (!store.overrides)
            store.overrides = ReadOverrides();
        // The transparent comparator lets find take the string_view without building a
        // std::string.
        if (const auto found = store.overrides->find(name); found != store.overrides->end()) {
            return found->second;
        }
    }
    // The table never changes, so it is scanned after the lock is released.
    for (const auto& [key, value] : kDefaults) {
        if (key == name)
            return std::string(value);
    }
    return {};
}

void ReloadForTests()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.overrides = ReadOverrides();
}

} // namespace platform::settings
