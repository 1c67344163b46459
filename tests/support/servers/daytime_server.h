#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "tests/support/servers/fixed_answer_server.h"

namespace testsupport {

// A daytime server on a chosen loopback address (127.0.0.x) and a port the
// system picks. It answers every connection with a fixed text and closes
// it, or, when silent, accepts and holds the connection without a word.
class DaytimeServer : public FixedAnswerServer {
public:
    explicit DaytimeServer(std::string address, std::string answer = {}, Mode mode = Mode::kAnswer)
        : FixedAnswerServer(std::move(address), std::move(answer), mode)
    {
    }
};

// An answer in the NIST daytime format for 14 March 2007, 18:22:05 UTC.
inline constexpr const char* kNistAnswer20070314 = "\n54173 07-03-14 18:22:05 50 0 0 676.7 UTC(NIST) * \n";

// A port on a loopback address where nothing listens: the socket is bound
// (so no one else gets the port while this object lives) but never listens,
// so every connection is refused.
class ClosedPort {
public:
    explicit ClosedPort(const std::string& address = "127.0.0.1");
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t Port() const { return port_; }
    std::string HostPort() const { return address_ + ":" + std::to_string(port_); }

private:
    std::string address_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace testsupport
