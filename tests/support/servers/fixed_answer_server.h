#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/servers/loopback_listener.h"

namespace testsupport {

// A TCP server on a chosen loopback address (127.0.0.x) and a port the
// system picks. It answers every connection with fixed bytes and closes it,
// or, when silent, accepts and holds the connection without a word.
class FixedAnswerServer {
public:
    enum class Mode { kAnswer, kSilent };

    FixedAnswerServer(std::string address, std::string answer, Mode mode);
    ~FixedAnswerServer();

    // "127.0.0.x:port", the form the host settings take.
    std::string HostPort() const { return listener_->HostPort(); }
    std::uint16_t Port() const { return listener_->Port(); }
    std::size_t Connections() const;

private:
    void OnConnection(int fd);

    std::string answer_;
    Mode mode_;
    mutable std::mutex mutex_;
    std::size_t connections_ = 0;
    std::vector<int> held_open_;
    std::unique_ptr<LoopbackListener> listener_; // last: its thread stops first
};

} // namespace testsupport
