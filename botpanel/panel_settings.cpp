#include "botpanel/panel_settings.h"

#include "botpanel/ini_text.h"
#include "platform/profile.h"
#include "platform/settings.h"

#include <string_view>

namespace botpanel {
namespace {

// Values are read into buffers of 500 characters and written from buffers
// of 200.
constexpr std::size_t kReadLimit = 499;
constexpr std::size_t kWriteLimit = 199;

constexpr const char* kColors = "colors";
constexpr const char* kConfig = "config";
constexpr const char* kStreaming = "streaming";

constexpr std::array<const char*, 6> kColorDefaults = { "0", "3", "0", "2", "2", "0" };

// The first key of each history: x0 to x4 are first to first + 4.
constexpr std::array<int, kHistoryBoxCount> kHistoryFirstKey = { 10, 20, 30, 40, 50, 70 };

std::string HistoryDefault(std::size_t box)
{
    constexpr std::array<const char*, kHistoryBoxCount> defaults
        = { nullptr, "#vennick", "Botnick", "Host", "Client", "Gametype" };
    if (box == 0)
        return platform::settings::Get("IrcNetworkHost");
    return defaults[box];
}

// The streaming keys of the check boxes; CheckBox10 has none.
constexpr std::array<int, 11> kSwitchBoxes = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12 };

std::string SwitchDefault(int box, Reading reading)
{
    if (box == 7)
        return "0";
    if (box == 5 && reading == Reading::Load)
        return "0";
    return "1";
}

constexpr std::array<const char*, 3> kWarningDefaults = { "0", "1", "0" };

// One key's value, or its default, cut to the panel's limit. The value is
// decoded whole and cut after: a cut through a character would make the
// rest look like a Windows text.
std::string Read(const platform::Profile& file, const char* section, const std::string& key, std::string_view fallback)
{
    return CutToCharacters(AsUtf8(file.Find(section, key).value_or(fallback)), kReadLimit);
}

// The keys of one "Save" in the order they are written.
class Writes {
public:
    void Add(const char* section, const std::string& key, const std::string& value)
    {
        entries_.push_back({ section, key, CutToCharacters(value, kWriteLimit) });
    }

    std::error_code WriteTo(const std::filesystem::path& file) const
    {
        std::vector<platform::ProfileWrite> writes;
        writes.reserve(entries_.size());
        for (const Entry& entry : entries_)
            writes.push_back({ entry.section, entry.key, entry.value });
        return platform::WritePrivateProfileStrings(file, writes);
    }

private:
    struct Entry {
        const char* section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

} // namespace

StoredSettings ReadSettingsFile(const std::filesystem::path& path, Reading reading)
{
    StoredSettings settings;
    // A file that cannot be read gives every key its default.
    const platform::Profile file = platform::Profile::Read(path, settings.readError).value_or(platform::Profile());
    for (std::size_t box = 0; box < settings.colors.size(); ++box) {
        const int number = ReadNumber(Read(file, kColors, std::to_string(box + 1), kColorDefaults[box]));
        settings.colors[box] = number >= 0 && number <= 15 ? number : -1;
    }

    // The "config" keys in file order: the template's key 60 stands between
    // the Client and the game type histories.
    for (std::size_t box = 0; box < kHistoryBoxCount; ++box) {
        if (kHistoryFirstKey[box] == 70)
            settings.templateName = Read(file, kConfig, "60", "no Template");
        std::vector<std::string>& list = settings.histories[box];
        list.push_back(Read(file, kConfig, std::to_string(kHistoryFirstKey[box]), HistoryDefault(box)));
        // Empty older entries are skipped, so the list closes up.
        for (int older = 1; older < static_cast<int>(kHistoryLength); ++older) {
            std::string value = Read(file, kConfig, std::to_string(kHistoryFirstKey[box] + older), "");
            if (!value.empty())
                list.push_back(std::move(value));
        }
    }

    for (const int box : kSwitchBoxes) {
        const std::string value = Read(file, kStreaming, std::to_string(box), SwitchDefault(box, reading));
        settings.checked[static_cast<std::size_t>(box - 1)] = ReadNumber(value) == 1;
    }
    settings.checked[9] = settings.checked[3];

    // One radio group: checking a button unchecks the others, unchecking
    // leaves them; so the last key holding 1 wins, and none leaves none.
    for (std::size_t mode = 0; mode < 3; ++mode) {
        const std::string value = Read(file, kStreaming, std::to_string(13 + mode), kWarningDefaults[mode]);
        if (ReadNumber(value) == 1) {
            settings.warnings = {};
            settings.warnings[mode] = true;
        } else {
            settings.warnings[mode] = false;
        }
    }
    return settings;
}

std::vector<std::string> HistoryToWrite(const HistoryState& box)
{
    std::vector<std::string> keys { box.text };
    // An unchanged text keeps the list as it is; a new text moves it down by
    // one and drops the last entry of a full list. Nothing is de-duplicated.
    const std::size_t skip = !box.entries.empty() && box.text == box.entries.front() ? 1 : 0;
    for (std::size_t i = skip; i < box.entries.size() && keys.size() < kHistoryLength; ++i)
        keys.push_back(box.entries[i]);
    return keys;
}

std::error_code WriteSettingsFile(const std::filesystem::path& file, const SettingsToSave& settings)
{
    Writes writes;
    for (std::size_t box = 0; box < kHistoryBoxCount; ++box) {
        const std::vector<std::string> keys = HistoryToWrite(settings.histories[box]);
        for (std::size_t k = 0; k < keys.size(); ++k)
            writes.Add(kConfig, std::to_string(kHistoryFirstKey[box] + static_cast<int>(k)), keys[k]);
    }
    for (std::size_t box = 0; box < settings.colors.size(); ++box)
        writes.Add(kColors, std::to_string(box + 1), std::to_string(settings.colors[box]));
    writes.Add(kConfig, "60", settings.templateName);
    for (const int box : kSwitchBoxes)
        writes.Add(kStreaming, std::to_string(box), settings.checked[static_cast<std::size_t>(box - 1)] ? "1" : "0");
    for (std::size_t mode = 0; mode < 3; ++mode)
        writes.Add(kStreaming, std::to_string(13 + mode), settings.warnings[mode] ? "1" : "0");
    return writes.WriteTo(file);
}

} // namespace botpanel
