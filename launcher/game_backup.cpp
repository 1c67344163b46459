#include "launcher/game_backup.h"

#include "launcher/game_dir.h"
#include "launcher/game_file_copy.h"

#include <vector>

namespace launcher {
namespace {

namespace fs = std::filesystem;

fs::path BackupFolder(const fs::path& appDir)
{
    return appDir / "backups" / "fifa07";
}

} // namespace

GameFileResult CreateBackup(const fs::path& appDir, const fs::path& gameDir)
{
    std::vector<std::string> problems;
    const fs::path folder = BackupFolder(appDir);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        problems.push_back("The folder \"" + folder.string() + "\" could not be created: " + error.message() + ".");
    else {
        // Both copies are tried, so the message names every file that failed.
        CopyGameFile(GameFile(gameDir, "locale.ini"), folder / "locale.ini", problems);
        CopyGameFile(GameFile(gameDir, "data/input/devdata.dat"), folder / "devdata.dat", problems);
    }
    if (!problems.empty())
        return { false, DescribeFailure("Backup not created.", problems) };
    return { true, "Backup created." };
}

GameFileResult RestoreBackup(const fs::path& appDir, const fs::path& gameDir)
{
    std::vector<std::string> problems;
    const fs::path folder = BackupFolder(appDir);
    CopyGameFile(folder / "locale.ini", GameFile(gameDir, "locale.ini"), problems);
    CopyGameFile(folder / "devdata.dat", GameFile(gameDir, "data/input/devdata.dat"), problems);
    if (!problems.empty())
        return { false, DescribeFailure("Backup not restored.", problems) };
    return { true, "Backup restored." };
}

} // namespace launcher
