#include "tests/support/wine/wine_prefix.h"

#include "tests/support/wine/wine_process.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace testsupport {
namespace {

bool OnPath(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        const auto end = folders.find(':');
        const std::string folder(folders.substr(0, end));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    }
    return false;
}

} // namespace

bool WinePrefix::WineInstalled()
{
    return OnPath("wine") && OnPath("wineboot") && OnPath("wineserver");
}

WinePrefix& WinePrefix::Shared()
{
    // Destroyed at exit, before the X server of test_x_main (made earlier).
    static std::unique_ptr<WinePrefix> shared;
    if (!shared) {
        shared = std::make_unique<WinePrefix>();
    }
    return *shared;
}

WinePrefix::WinePrefix()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "harbinet-wine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("WinePrefix: no temporary folder");
    }
    folder_ = pattern;
    prefix_ = folder_ / "prefix";
    std::vector<std::string> environment = Environment();
    environment.push_back("WINEARCH=win64");
    // No offers to install Mono or Gecko: nothing of the suite needs them.
    environment.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    const int status = RunProgram({ "wineboot", "-i" }, environment, std::chrono::minutes(3));
    if (status != 0) {
        KillAll();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error("WinePrefix: wineboot -i failed with status " + std::to_string(status));
    }
}

WinePrefix::~WinePrefix()
{
    KillAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> WinePrefix::Environment() const
{
    return { "WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all" };
}

void WinePrefix::UseInThisProcess() const
{
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
}

void WinePrefix::KillAll() const
{
    // Ends only this prefix's wineserver and its processes; waits for them.
    RunProgram({ "wineserver", "-k" }, Environment(), std::chrono::seconds(30));
    RunProgram({ "wineserver", "-w" }, Environment(), std::chrono::seconds(30));
}

} // namespace testsupport
