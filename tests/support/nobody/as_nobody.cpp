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

    std::string PathOf(const std::string& program)
    {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "harbinet-nobody-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("no folder for programs run as another user");
            }
            folder_ = pattern;
            std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        }
        const std::filesystem::path copy = folder_ / std::filesystem::path(program).filename();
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

} // namespace

std::vector<std::string> AsNobodyCommand(const std::string& program)
{
    static NobodyCopies copies;
    std::vector<std::string> command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    command.push_back(copies.PathOf(program));
    return command;
}

} // namespace testsupport
