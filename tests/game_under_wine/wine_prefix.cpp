#include "wine_prefix.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <stdexcept>

extern char** environ;

namespace winetest {
namespace {

// Runs the command (found on PATH) and gives its exit status; -1 when it did
// not run or did not end normally.
int RunAndWait(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

WinePrefix::WinePrefix()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "wine-prefix-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no folder for a Wine prefix");
    }
    folder_ = pattern;
    // Wine's server leaves a folder of its own in TMPDIR behind: keep it in
    // the test's folder, which others may enter as everywhere in /tmp.
    const std::filesystem::path temporary = folder_ / "tmp";
    std::filesystem::create_directory(temporary);
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    std::filesystem::permissions(temporary, std::filesystem::perms(01777));
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("WINEPREFIX", prefix().c_str(), 1);
    ::setenv("WINEARCH", "win64", 1);
    ::setenv("WINEDEBUG", "-all", 1);
    // No offer to install Mono or Gecko: nobody would answer it.
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    if (RunAndWait({ "wineboot", "-i" }) != 0) {
        EndServer();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error("wineboot could not make a Wine prefix");
    }
}

WinePrefix::~WinePrefix()
{
    EndServer();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void WinePrefix::Run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command = { "wine" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (RunAndWait(command) != 0) {
        throw std::runtime_error("wine " + arguments.front() + " failed");
    }
}

void WinePrefix::EndServer() const
{
    RunAndWait({ "wineserver", "-k" });
}

} // namespace winetest
