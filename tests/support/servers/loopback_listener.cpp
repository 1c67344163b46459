/*
 * Runs a listening TCP socket with a system-chosen port, and a thread that hands each accepted
 * connection to a callback on that thread. The destructor wakes the thread through a pipe and
 * joins it before closing the sockets. ReadUntil, DrainUntilClosed and WriteAll are blocking
 * helpers for accepted connections, bounded by a deadline or by the first failed send.
 */
#include "tests/support/servers/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsupport {

LoopbackListener::LoopbackListener(std::string address, std::function<void(int fd)> on_connection)
    : address_(std::move(address))
    , on_connection_(std::move(on_connection))
{
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    if (::inet_pton(AF_INET, address_.c_str(), &where.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + address_);
    }
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listen_fd_, 16) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("cannot listen on " + address_ + ": " + std::strerror(errno));
    }
    socklen_t length = sizeof where;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
    // The stop pipe is made after the port is known, so a failure here only has the listening
    // socket to close.
    if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("pipe failed");
    }
    thread_ = std::thread([this] { Run(); });
}

LoopbackListener::~LoopbackListener()
{
    const char stop = 'x';
    // One byte on the pipe makes the poll in Run return, since that poll otherwise waits without a
    // time-out.
    [[maybe_unused]] const auto written = ::write(stop_pipe_[1], &stop, 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
}

std::string LoopbackListener::HostPort() const
{
    return address_ + ":" + std::to_string(port_);
}

void LoopbackListener::Run()
{
    while (true) {
        pollfd entries[2] = { { listen_fd_, POLLIN, 0 }, { stop_pipe_[0], POLLIN, 0 } };
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop byte wins over a waiting connection, so no callback runs once the destructor has
        // asked the thread to stop.
        if (entries[1].revents != 0)
            return;
        if (entries[0].revents & POLLIN) {
            // The callback runs on this thread, so a slow one delays the next accept. A failed
            // accept is ignored and the loop polls again.
            const int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                on_connection_(connection);
        }
    }
}

std::string ReadUntil(int fd, const std::string& terminator, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string text;
    char buffer[1024];
    // Stops at the terminator, the deadline, a failed or timed-out poll, or end of stream, and
    // returns whatever arrived. With nothing sent it returns an empty string, and bytes after the
    // terminator in the same chunk stay in the text.
    while (text.find(terminator) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry { fd, POLLIN, 0 };
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(received));
    }
    return text;
}

void DrainUntilClosed(int fd, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char buffer[1024];
    while (true) {
        // Reads and throws away data until the peer closes (recv returns 0), recv fails, or the
        // time is up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd entry { fd, POLLIN, 0 };
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0)
            return;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t written = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        // A send that fails or sends nothing ends the write without a report. MSG_NOSIGNAL keeps a
        // closed peer from raising SIGPIPE.
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

} // namespace testsupport
