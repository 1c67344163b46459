#include "launcher/game_backup.h"

#include "launcher/game_dir.h"
#include "launcher/game_file_copy.h"
#include "platform/concat.h"

#include <array>
#include <string_view>
#include <vector>

namespace launcher {
namespace {

namespace fs = std::filesystem;

fs::path BackupFolder(const fs::path& appDir)
{
    return appDir / "backups" / "fifa07";
}

struct FileCopy {
    fs::path from;
    fs::path to;
};

// The closing line of an action of two copies: both made, one of them, none.
struct Headings {
    std::string_view done;
    std::string_view partly;
    std::string_view none;
};

// Makes both copies, each whether or not the other worked: they are
// independent, so a failed one leaves its target as it was and the other
// still goes on. When they split, the message says which file was copied
// and which was not, since the two files no longer belong together.
GameFileResult CopyBoth(const std::array<FileCopy, 2>& copies, const Headings& headings)
{
    std::vector<std::string> outcomes;
    std::size_t copied = 0;
    for (const FileCopy& copy : copies) {
        if (!CopyGameFile(copy.from, copy.to, outcomes))
            continue;
        ++copied;
        outcomes.push_back(
            platform::Concat({ "\"", copy.from.string(), "\" was copied to \"", copy.to.string(), "\"." }));
    }
    if (copied == copies.size())
        return { true, std::string(headings.done) };
    return { false, DescribeFailure(copied == 0 ? headings.none : headings.partly, outcomes) };
}

} // namespace

GameFileResult CreateBackup(const fs::path& appDir, const fs::path& gameDir)
{
    const fs::path folder = BackupFolder(appDir);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return { false,
            DescribeFailure("Backup not created.",
                { platform::Concat(
                    { "The folder \"", folder.string(), "\" could not be created: ", error.message(), "." }) }) };
    return CopyBoth({ { { GameFile(gameDir, "locale.ini"), folder / "locale.ini" },
                        { GameFile(gameDir, "data/input/devdata.dat"), folder / "devdata.dat" } } },
        { "Backup created.", "Backup only partly created.", "Backup not created." });
}

GameFileResult RestoreBackup(const fs::path& appDir, const fs::path& gameDir)
{
    const fs::path folder = BackupFolder(appDir);
    return CopyBoth({ { { folder / "locale.ini", GameFile(gameDir, "locale.ini") },
                        { folder / "devdata.dat", GameFile(gameDir, "data/input/devdata.dat") } } },
        { "Backup restored.", "Backup only partly restored.", "Backup not restored." });
}

} // namespace launcher
