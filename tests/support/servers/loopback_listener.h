#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

// A listening TCP socket on a loopback address and port 0 (the system picks
// the port), with a background thread that hands every accepted connection
// to a handler. The handler owns the descriptor it is given.
class LoopbackListener {
public:
    LoopbackListener(std::string address, std::function<void(int fd)> on_connection);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    const std::string& Address() const { return address_; }
    std::uint16_t Port() const { return port_; }
    // "address:port", the form host settings take.
    std::string HostPort() const;

private:
    void Run();

    std::string address_;
    std::function<void(int fd)> on_connection_;
    int listen_fd_ = -1;
    int stop_pipe_[2] = { -1, -1 };
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Reads from a connected socket until the text holds the terminator, the
// peer closes, or the wait ends; returns what arrived.
std::string ReadUntil(int fd, const std::string& terminator, int timeout_ms);

// Reads and drops what the peer sends until it closes or the wait ends.
void DrainUntilClosed(int fd, int timeout_ms);

// Writes all of text to the socket, ignoring a peer that went away.
void WriteAll(int fd, const std::string& text);

} // namespace testsupport
