/*
 * Creates a content-class fanotify group, a stop pipe and a mark on the path. Only when all three
 * succeed does a thread run Listen. Listen polls the group and the stop pipe, hands each event's
 * descriptor to answer_, writes FAN_ALLOW when the answer is true, and closes the descriptor
 * either way. The destructor closes the pipe's write end to wake the poll, joins the thread, then
 * closes the group.
 */
#include "tests/support/files/permission_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

PermissionWatch::PermissionWatch(const std::filesystem::path& path, std::uint64_t mask, Answer answer)
    : fan_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC))
    , answer_(std::move(answer))
{
    if (fan_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0
        || ::fanotify_mark(fan_, FAN_MARK_ADD, mask, AT_FDCWD, path.c_str()) != 0)
        return;
    thread_ = std::thread([this] { Listen(); });
}

PermissionWatch::~PermissionWatch()
{
    if (thread_.joinable()) {
        ::close(stop_[1]);
        thread_.join();
        ::close(stop_[0]);
    }
    // Closing the group answers every event still held.
    if (fan_ >= 0)
        ::close(fan_);
}

void PermissionWatch::Listen()
{
    alignas(fanotify_event_metadata) char buffer[4096];
    for (;;) {
        pollfd fds[2] = { { fan_, POLLIN, 0 }, { stop_[0], POLLIN, 0 } };
        // Closing stop_[1] makes the read end report, which ends the loop.
        if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0)
            return;
        const ssize_t got = ::read(fan_, buffer, sizeof buffer);
        if (got <= 0)
            return;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            // Without a response the event stays held until the group is closed.
            if (answer_(event->fd)) {
                const fanotify_response allow { event->fd, FAN_ALLOW };
                (void)!::write(fan_, &allow, sizeof allow);
            }
            ::close(event->fd);
        }
    }
}

} // namespace testsupport
