// Runs one game-file action on the folders given and prints whether it
// worked and its message, so a test can run it in a process of its own: as
// a user who may not write the game's folder, on a file system without some
// calls, or to be ended in the middle of a copy.
#include "launcher/frame_rate.h"
#include "launcher/game_backup.h"
#include "launcher/game_language.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::filesystem::path appDir = argv[2];
    const std::filesystem::path gameDir = argv[3];
    const std::map<std::string, std::function<launcher::GameFileResult()>> actions = {
        { "install", [&] { return launcher::InstallFrameRatePatch(appDir, gameDir); } },
        { "uninstall", [&] { return launcher::UninstallFrameRatePatch(appDir, gameDir); } },
        { "create", [&] { return launcher::CreateBackup(appDir, gameDir); } },
        { "restore", [&] { return launcher::RestoreBackup(appDir, gameDir); } },
        { "language", [&] { return launcher::WriteLanguage(gameDir, " ger"); } },
        { "superstart", [&] { return launcher::WriteSuperstart(gameDir, launcher::Superstart::On); } },
    };
    const auto action = actions.find(argv[1]);
    if (action == actions.end())
        return 2;
    // A write past a file-size limit set for the probe ends it where it
    // stands, as a kill does.
    std::signal(SIGXFSZ, SIG_DFL);
    const launcher::GameFileResult result = action->second();
    std::printf("%s\n%s\n", result.succeeded ? "ok" : "failed", result.message.c_str());
    return 0;
}
