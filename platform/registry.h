#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

enum class Hive { LocalMachine, CurrentUser };

// The folder that holds one text file per hive: $HARBINET_REGISTRY_DIR when
// set, else $XDG_CONFIG_HOME/harbinet07/registry (~/.config when unset).
std::filesystem::path Folder();

// The hive's file, in Wine's .reg text layout ("system.reg", "user.reg").
std::filesystem::path HiveFile(Hive hive);

// A key of the registry. Key paths use backslashes ("SOFTWARE\EA SPORTS\FIFA 07")
// and are compared ignoring case, as are value names. Only string values are
// read and written. The hive's file is read (and rewritten) for every call,
// so a key sees what other processes wrote meanwhile.
class Key {
public:
    // An existing key; none when neither the key nor a key below it exists.
    static std::optional<Key> Open(Hive hive, std::string_view path);

    // Opens the key, adding it empty when it does not exist; none when the
    // hive's file cannot be read or written.
    static std::optional<Key> Create(Hive hive, std::string_view path);

    // The value's text; none when the key holds no string value of that name.
    std::optional<std::string> ReadString(std::string_view name) const;

    // Sets the string value, adding the key and the value when missing and
    // keeping every other line of the file; false when the file cannot be read or written.
    bool WriteString(std::string_view name, std::string_view value) const;

    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }

private:
    Key(Hive hive, std::string path);

    Hive hive_;
    std::string path_;
};

} // namespace platform::registry
