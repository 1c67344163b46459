/*
 * Provides a fake `wine` shell script, placed first on PATH, that records its own process id as a
 * file in the started folder and then blocks reading one line from a named pipe. TakeStarted hands
 * out each recorded id once. Release writes one answer line into the pipe, which lets one waiting
 * script continue. The destructor kills any listed process whose command line still names the
 * script. Each id file is written under a `.new` name and then renamed, so the readers skip any
 * name containing a dot and never see a half-written id.
 */
#include "tests/launcher/held_wine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace launcher::testing {

namespace fs = std::filesystem;

HeldWine::HeldWine(const fs::path& folder)
    : folder_(folder)
    , release_(folder / "release")
    , started_(folder / "started")
{
    fs::create_directories(started_);
    // mkfifo fails when anything already exists at release_, so each HeldWine needs a folder
    // without an earlier pipe.
    if (::mkfifo(release_.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the held wine's pipe");
    // The pipe is opened for reading and writing, so opening it never waits
    // and each answer line goes to one waiting `wine`.
    std::ofstream(folder_ / "wine") << "#!/bin/sh\n"
                                    << "exec 3<>'" << release_.string() << "'\n"
                                    << "echo $$ > '" << started_.string() << "/'$$.new\n"
                                    << "mv '" << started_.string() << "/'$$.new '" << started_.string() << "/'$$\n"
                                    << "read answer <&3\n"
                                    // Wine turning the bridge away, as its server does while it shuts down
                                    << "[ \"$answer\" = away ] && exit 1\n"
                                    << "[ \"$answer\" = started ] || exit 13\n" // the bridge: the start failed
                                    << "echo 4242\n";
    fs::permissions(folder_ / "wine", fs::perms(0755));
    const char* path = std::getenv("PATH");
    // With no PATH inherited, /usr/bin:/bin is used after the folder, so the script's own commands
    // still resolve.
    path_.emplace("PATH", folder_.string() + ":" + (path ? path : "/usr/bin:/bin"));
}

HeldWine::~HeldWine()
{
    // Only our own script: the number may have gone to another process.
    const std::string script = (folder_ / "wine").string();
    std::error_code error;
    // Building the iterator with an error code means a missing started folder gives no entries
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(started_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find('.') != std::string::npos)
            continue;
        std::ifstream commandLine("/proc/" + name + "/cmdline");
        const std::string text((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
        // /proc/<pid>/cmdline holds the arguments separated by NULs, and the shell running the
        // script has its path among them, so a substring search finds it; a process already gone
        // gives empty text and is skipped.
        if (text.find(script) != std::string::npos)
            ::kill(std::stoi(name), SIGKILL);
    }
}

std::optional<int> HeldWine::TakeStarted()
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(started_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find('.') != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        // taken_ remembers every id handed out, so each call rescans the whole folder and returns
        // the first id not seen before; the order follows the directory listing, not start order.
        if (taken_.insert(pid).second)
            return pid;
    }
    return std::nullopt;
}

bool HeldWine::Release(const std::string& answer) const
{
    // O_NONBLOCK makes opening for writing fail at once when no process has the pipe open for
    // reading, instead of blocking; each waiting script holds it open, so any live script counts
    // as a reader.
    const int writer = ::open(release_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return false;
    const std::string line = answer + "\n";
    // A short or failed write counts as not released.
    const bool written = ::write(writer, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(writer);
    return written;
}

bool Gone(int pid)
{
    return !fs::exists("/proc/" + std::to_string(pid));
}

} // namespace launcher::testing
