#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace testsupport {

// A fanotify permission watch on a file or folder, answered on a thread of its
// own: each call the mask names waits until `answer` has looked at the file
// (given as an open descriptor) and said to let it go on (true) or to hold it
// until the watch goes (false). Needs root; ready() tells whether it runs.
class PermissionWatch {
public:
    using Answer = std::function<bool(int fd)>;

    PermissionWatch(const std::filesystem::path& path, std::uint64_t mask, Answer answer);
    ~PermissionWatch();
    PermissionWatch(const PermissionWatch&) = delete;
    PermissionWatch& operator=(const PermissionWatch&) = delete;

    bool ready() const { return thread_.joinable(); }

private:
    void Listen();

    int fan_ = -1;
    int stop_[2] = { -1, -1 };
    Answer answer_;
    std::thread thread_;
};

} // namespace testsupport
