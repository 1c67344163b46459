/*
 * Makes one non-blocking TCP connect attempt and sorts its outcome into a connected socket, a
 * time-out or an error text. Waiting is left to the caller's waitWritable, and SO_ERROR is read
 * only after the socket is writable. On every failing return the UniqueFd closes the socket.
 */
#include "platform/stream_connect.h"

#include <cerrno>
#include <cstring>

namespace platform {

StreamConnection ConnectStream(
    int family, const sockaddr* address, socklen_t length, const std::function<bool(int fd)>& waitWritable)
{
    StreamConnection result;
    // SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
    UniqueFd socket_fd(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket_fd) {
        result.error = std::string("Socket error: ") + std::strerror(errno);
        return result;
    }
    // A connect that completes at once skips the wait.
    if (::connect(socket_fd.get(), address, length) == 0) {
        result.socket = std::move(socket_fd);
        return result;
    }
    if (errno != EINPROGRESS) {
        result.error = std::string("Connection failed: ") + std::strerror(errno);
        return result;
    }
    if (!waitWritable(socket_fd.get())) {
        result.timedOut = true;
        result.error = "Connection timed out";
        return result;
    }
    // Once the socket is writable, SO_ERROR holds the connection's result: 0 for connected, else
    // the errno of the failure.
    int socket_error = 0;
    socklen_t error_length = sizeof socket_error;
    // When getsockopt itself fails, its own errno is reported as the connection failure.
    if (::getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &socket_error, &error_length) != 0)
        socket_error = errno;
    if (socket_error != 0) {
        result.error = std::string("Connection failed: ") + std::strerror(socket_error);
        return result;
    }
    result.socket = std::move(socket_fd);
    return result;
}

} // namespace platform
