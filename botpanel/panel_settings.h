#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace botpanel {

// The panel's settings file beside its executable.
inline constexpr const char* kSettingsFileName = "Vennick.ini";

// The six boxes with a history, in the order the file and the readers use.
enum class HistoryBox { Server, Channel, Botnick, Host, Client, Spieltyp };
inline constexpr std::size_t kHistoryBoxCount = 6;
inline constexpr std::size_t kHistoryLength = 5;

// The check boxes are numbered 1 to 12 as on the form; number 10
// (Freekicks) has no key: it follows Fouls.
inline constexpr std::size_t kCheckBoxCount = 12;

// The three warning modes, in radio-button order.
enum class WarningMode { Visual, Audible, Off };

// Which defaults a reading uses: the two differ only in "Crosses".
enum class Reading { StartUp, Load };

// What a reading gives the form.
struct StoredSettings {
    // Selected position of ColorBox1..6; -1 for no selection.
    std::array<int, 6> colors {};
    // Each history's list: one to five entries, the first always present;
    // the box shows the first.
    std::array<std::vector<std::string>, kHistoryBoxCount> histories;
    std::string templateName;
    // checked[n - 1] for CheckBox n; CheckBox10 takes the state of CheckBox4.
    std::array<bool, kCheckBoxCount> checked {};
    // The warning radio buttons; at most one is checked.
    std::array<bool, 3> warnings {};
    // Why a file that is there could not be read (empty when it could, or
    // when it is missing); every key then has its default.
    std::error_code readError;
};

// A history box as the form shows it: its text and its list.
struct HistoryState {
    std::string text;
    std::vector<std::string> entries;
};

// What "Save" writes.
struct SettingsToSave {
    std::array<int, 6> colors {};
    std::array<HistoryState, kHistoryBoxCount> histories;
    std::string templateName;
    std::array<bool, kCheckBoxCount> checked {};
    std::array<bool, 3> warnings {};
};

// Reads and parses the file once; a missing file, section or key gives the
// key's default, and so does a file that cannot be read (readError). Values
// are cut to 499 characters.
StoredSettings ReadSettingsFile(const std::filesystem::path& file, Reading reading);

// Writes the colours, each history by its rules, the template name and the
// switches, in one write of the file: all keys or, on failure, none, the file
// keeping its old bytes. Keys not written keep their earlier values; texts are
// cut to 199 characters. The error tells why the file could not be written
// (empty on success); a text that holds a line break is refused with
// invalid_argument.
std::error_code WriteSettingsFile(const std::filesystem::path& file, const SettingsToSave& settings);

// The history keys a "Save" writes for one box: x0 first, one to five of
// them.
std::vector<std::string> HistoryToWrite(const HistoryState& box);

} // namespace botpanel
