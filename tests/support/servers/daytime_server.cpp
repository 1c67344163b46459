/*
 * Reserves a TCP port on an IPv4 address by binding a socket that never listens, so connections to
 * it are refused while no other socket can take the port.
 */
#include "tests/support/servers/daytime_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

ClosedPort::ClosedPort(const std::string& address)
    : address_(address)
{
    sockaddr_in where {};
    where.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + address);
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("cannot bind " + address);
    }
    // The bind used port 0, so the system picked one; getsockname reads back which port, in
    // network byte order.
    socklen_t length = sizeof where;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
}

ClosedPort::~ClosedPort()
{
    ::close(fd_);
}

} // namespace testsupport
