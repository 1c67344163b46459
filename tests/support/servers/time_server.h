#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/servers/loopback_listener.h"

namespace testsupport {

// A server of the time protocol of RFC 868 on a chosen loopback address
// (127.0.0.x) and a port the system picks. It answers every connection with
// fixed bytes and closes it (four bytes for a proper answer, fewer for a
// broken server), or, when silent, accepts and holds the connection.
class TimeServer {
public:
    enum class Mode { kAnswer, kSilent };

    TimeServer(std::string address, std::string bytes, Mode mode = Mode::kAnswer);
    ~TimeServer();

    // A server that names the given moment.
    static std::unique_ptr<TimeServer> Telling(std::string address, std::time_t when);

    // The four bytes that name a moment: seconds since 1900, big-endian.
    static std::string Bytes(std::time_t when);

    // "127.0.0.x:port", the form the time-server settings take.
    std::string HostPort() const { return listener_->HostPort(); }
    std::uint16_t Port() const { return listener_->Port(); }
    std::size_t Connections() const;

private:
    void OnConnection(int fd);

    std::string bytes_;
    Mode mode_;
    mutable std::mutex mutex_;
    std::size_t connections_ = 0;
    std::vector<int> held_open_;
    std::unique_ptr<LoopbackListener> listener_; // last: its thread stops first
};

} // namespace testsupport
