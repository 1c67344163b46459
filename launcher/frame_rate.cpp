#include "launcher/frame_rate.h"

#include "launcher/game_dir.h"
#include "launcher/game_file_copy.h"
#include "platform/concat.h"
#include "platform/file_replace.h"

#include <system_error>
#include <vector>

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledMessage = "Frame Rate Patch installed. Please keep in mind your game MIGHT crash at "
                                          "halftime. If this happens regularly, then please uninstall the patch.";
constexpr const char* kRemovedMessage = "Frame Rate Patch removed.";

fs::path GameConfig(const fs::path& gameDir)
{
    return GameFile(gameDir, "data/cmn/cfg_pc_m.ini");
}

fs::path SavedGameConfig(const fs::path& gameDir)
{
    return GameFile(gameDir, "data/cmn/cfg_pc_m.org");
}

// What moving the game's file aside did.
enum class Saved { Moved, Left, Failed };

void AddRenameProblem(
    const fs::path& from, const fs::path& to, const std::error_code& error, std::vector<std::string>& problems)
{
    problems.push_back(platform::Concat(
        { "\"", from.string(), "\" could not be renamed to \"", to.string(), "\": ", error.message(), "." }));
}

// Moves the game's file aside, never over an earlier saved copy. A saved copy
// that already exists (a second install) or a game file that is not there is
// no failure: the install goes on.
Saved SaveGameConfig(const fs::path& from, const fs::path& to, std::vector<std::string>& problems)
{
    const std::error_code error = platform::RenameNoReplace(from, to);
    if (!error)
        return Saved::Moved;
    if (error == std::errc::file_exists || error == std::errc::no_such_file_or_directory)
        return Saved::Left;
    AddRenameProblem(from, to, error, problems);
    return Saved::Failed;
}

} // namespace

GameFileResult InstallFrameRatePatch(const fs::path& appDir, const fs::path& gameDir)
{
    // The shipped file is checked first: moving the game's file aside with
    // nothing to put in its place would leave the game without it.
    const fs::path shipped = appDir / "backup" / "cfg_pc_m.07";
    std::vector<std::string> problems;
    // Both names as the game's folder has them before anything moves.
    const fs::path config = GameConfig(gameDir);
    if (CanCopyFrom(shipped, config, problems)) {
        const fs::path saved = SavedGameConfig(gameDir);
        const Saved aside = SaveGameConfig(config, saved, problems);
        // A copy that fails after the game's file was moved aside puts that
        // file back, so the game is left as it was; where even that fails,
        // the message says where the game's file is.
        if (aside != Saved::Failed && !CopyGameFile(shipped, config, problems) && aside == Saved::Moved) {
            if (const std::error_code error = platform::RenameNoReplace(saved, config))
                AddRenameProblem(saved, config, error, problems);
        }
    }
    if (!problems.empty())
        return { false, DescribeFailure("Frame Rate Patch not installed.", problems) };
    return { true, kInstalledMessage };
}

GameFileResult UninstallFrameRatePatch(const fs::path& appDir, const fs::path& gameDir)
{
    std::vector<std::string> problems;
    if (!CopyGameFile(appDir / "backup" / "cfg_pc_m.org", GameConfig(gameDir), problems))
        return { false, DescribeFailure("Frame Rate Patch not removed.", problems) };
    return { true, kRemovedMessage };
}

} // namespace launcher
