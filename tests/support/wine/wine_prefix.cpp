#include "tests/support/wine/wine_prefix.h"

#include "tests/support/wine/wine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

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

// Runs wineboot in a new prefix; false when it fails.
bool Boot(const std::filesystem::path& prefix)
{
    std::vector<std::string> environment { "WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all", "WINEARCH=win64",
        // No offers to install Mono or Gecko: nothing of the suite needs them.
        "WINEDLLOVERRIDES=mscoree,mshtml=" };
    const int status = RunProgram({ "wineboot", "-i" }, environment, std::chrono::minutes(3));
    RunProgram({ "wineserver", "-k" }, environment, std::chrono::seconds(30));
    RunProgram({ "wineserver", "-w" }, environment, std::chrono::seconds(30));
    return status == 0;
}

// A booted prefix that every test of this build tree copies, since booting
// one takes several seconds and several hundred megabytes. The first test
// that needs it makes it, under a lock, and puts it in place in one rename.
std::filesystem::path BootedTemplate()
{
    const std::filesystem::path folder = WINE_PREFIX_TEMPLATE_DIR;
    const auto ready = folder / "prefix" / "system.reg";
    if (std::filesystem::exists(ready))
        return folder / "prefix";

    std::filesystem::create_directories(folder.parent_path());
    const auto lockPath = folder.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        throw std::runtime_error("WinePrefix: cannot lock " + lockPath);
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock { lock };
    if (std::filesystem::exists(ready))
        return folder / "prefix";

    const auto building = std::filesystem::path(folder.string() + ".building");
    std::error_code ignored;
    std::filesystem::remove_all(building, ignored);
    std::filesystem::create_directories(building);
    if (!Boot(building / "prefix")) {
        std::filesystem::remove_all(building, ignored);
        throw std::runtime_error("WinePrefix: wineboot -i failed");
    }
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::rename(building, folder);
    return folder / "prefix";
}

// The processes whose environment names this prefix: every Wine process
// started in it inherits WINEPREFIX, the wineserver and Wine's own services
// too. A zombie or a process already gone has no environment left to read.
std::vector<int> ProcessesOf(const std::filesystem::path& prefix)
{
    const std::string entry = "WINEPREFIX=" + prefix.string();
    std::vector<int> found;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        if (pid == ::getpid())
            continue;
        std::ifstream file(item.path() / "environ", std::ios::binary);
        const std::string environment { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        for (std::size_t start = 0; start < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', start), environment.size());
            if (std::string_view(environment).substr(start, end - start) == entry) {
                found.push_back(pid);
                break;
            }
            start = end + 1;
        }
    }
    return found;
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
    // Hard links share the template's files: Wine never writes into its
    // libraries. It does write its registry hives in place, so those are
    // copies of the prefix's own, or one test's keys would reach every later
    // prefix through the template.
    const auto booted = BootedTemplate();
    const int status = RunProgram({ "cp", "-al", booted.string(), prefix_.string() }, {}, std::chrono::minutes(1));
    std::error_code error;
    for (const char* hive : { "system.reg", "user.reg", "userdef.reg" }) {
        const auto linked = prefix_ / hive;
        const auto own = prefix_ / (std::string(hive) + ".own");
        if (status == 0 && std::filesystem::exists(linked, error)) {
            std::filesystem::copy_file(linked, own, error);
            if (!error) {
                std::filesystem::rename(own, linked, error);
            }
        }
        if (error) {
            break;
        }
    }
    if (status != 0 || error) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error("WinePrefix: cannot copy the booted prefix (status " + std::to_string(status) + ")");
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
    // A Wine start still on its way when the server went starts a server of
    // its own, and that one's services outlive the prefix's folder, holding
    // the test runner's output open for ever. Whatever still names the
    // prefix is ended, until nothing does.
    for (auto left = ProcessesOf(prefix_); !left.empty(); left = ProcessesOf(prefix_)) {
        for (const int pid : left)
            ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testsupport
