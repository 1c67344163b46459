/*
 * Builds setpriv command lines that run programs as uid 65534. Each program is copied into one
 * temporary folder, made on first use, that every account may enter. The folder is held by a
 * function-local static, so it is removed when the process ends, and a mutex lets tests on several
 * threads share it.
 */
#include "tests/support/nobody/as_nobody.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace testsupport {
namespace {

class NobodyCopies {
public:
    ~NobodyCopies()
    {
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    std::string PathOf(const std::string& program, const std::string& fileName)
    {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "harbinet-nobody-XXXXXX").string();
            // mkdtemp creates the folder with mode 0700; widening it to 0755 lets uid 65534 enter
            // it and run the copies.
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("no folder for programs run as another user");
            }
            folder_ = pattern;
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        }
        const std::filesystem::path copy
            = folder_ / (fileName.empty() ? std::filesystem::path(program).filename() : std::filesystem::path(fileName));
        // A copy is made once for each file name, so a later call under the same name reuses it
        // even when another program is given.
        if (!std::filesystem::exists(copy)) {
            std::filesystem::copy_file(program, copy);
            std::filesystem::permissions(copy, std::filesystem::perms(0755));
        }
        return copy.string();
    }

private:
    std::mutex mutex_;
    std::filesystem::path folder_;
};

NobodyCopies& Copies()
{
    static NobodyCopies copies;
    return copies;
}

} // namespace

std::vector<std::string> AsNobodyCommand(const std::string& program)
{
    return AsNobodyCommand(program, 65534, {});
}

std::vector<std::string> AsNobodyCommand(const std::string& program, int groupId, const std::string& fileName)
{
    std::vector<std::string> command
        = { "setpriv", "--reuid=65534", "--regid=" + std::to_string(groupId), "--clear-groups" };
    command.push_back(Copies().PathOf(program, fileName));
    return command;
}

std::vector<std::string> AsNobodyNeedingTheGate()
{
    // The sanitizers' run-time would have itself loaded first; the preloaded
    // library only passes the opens on, so its place does not matter.
    const char* sanitizer = ::getenv("ASAN_OPTIONS");
    // Appending keeps the caller's sanitizer options, and verify_asan_link_order=0 stops the
    // run-time objecting that the preloaded library comes before it.
    const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    return { "env", "LD_PRELOAD=" + Copies().PathOf(REFUSE_MEMORY_OPEN_PATH, {}), "ASAN_OPTIONS=" + options,
        "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
}

} // namespace testsupport
