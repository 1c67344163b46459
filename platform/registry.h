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
//
// Reads fall through to the Wine prefix's hive of the same name
// (platform::WinePrefix(): "system.reg", "user.reg") for a key or a value
// that the suite's own file does not hold, so what the game and other
// Windows programs wrote is found where they wrote it; the machine's
// "Software" is looked for there first as a 32-bit program sees it in a
// 64-bit prefix ("Software\Wow6432Node"). Writes go to the suite's own file
// only.
class Key {
public:
    // An existing key; none when neither the key nor a key below it exists
    // in the suite's file or the Wine prefix's, or when the suite's file
    // cannot be read.
    static std::optional<Key> Open(Hive hive, std::string_view path);

    // Opens the key, adding it empty to the suite's file when it exists in
    // neither file; none when the suite's file cannot be read or written.
    static std::optional<Key> Create(Hive hive, std::string_view path);

    // The value's text; none when the key holds no string value of that
    // name. A value that the suite's file holds hides the Wine prefix's.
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
