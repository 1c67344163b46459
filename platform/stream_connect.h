#pragma once

#include "platform/unique_fd.h"

#include <sys/socket.h>

#include <functional>
#include <string>

namespace platform {

// One TCP connection attempt: the connected socket (non-blocking), or why
// there is none.
struct StreamConnection {
    UniqueFd socket;
    bool timedOut = false;
    std::string error; // "Socket error: ...", "Connection failed: ...", "Connection timed out"
};

// Connects a non-blocking TCP socket to the address. While the connection is
// under way, waitWritable(fd) waits until the socket is writable; its false
// (the time is up) ends the attempt as timed out. The caller's wait decides
// how long and what else happens meanwhile.
StreamConnection ConnectStream(
    int family, const sockaddr* address, socklen_t length, const std::function<bool(int fd)>& waitWritable);

} // namespace platform
