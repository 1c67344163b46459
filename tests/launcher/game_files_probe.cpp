// Runs one game-file action on the folders given and prints whether it
// worked and its message, so a test can run it as a user who may not write
// the game's folder.
#include "launcher/frame_rate.h"
#include "launcher/game_backup.h"
#include "launcher/game_language.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string action = argv[1];
    const std::filesystem::path appDir = argv[2];
    const std::filesystem::path gameDir = argv[3];
    launcher::GameFileResult result;
    if (action == "install")
        result = launcher::InstallFrameRatePatch(appDir, gameDir);
    else if (action == "uninstall")
        result = launcher::UninstallFrameRatePatch(appDir, gameDir);
    else if (action == "restore")
        result = launcher::RestoreBackup(appDir, gameDir);
    else if (action == "language")
        result = launcher::WriteLanguage(gameDir, " ger");
    else
        return 2;
    std::printf("%s\n%s\n", result.succeeded ? "ok" : "failed", result.message.c_str());
    return 0;
}
