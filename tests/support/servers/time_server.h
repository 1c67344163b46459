#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "tests/support/servers/fixed_answer_server.h"

namespace testsupport {

// A server of the time protocol of RFC 868 on a chosen loopback address
// (127.0.0.x) and a port the system picks. It answers every connection with
// fixed bytes and closes it (four bytes for a proper answer, fewer for a
// broken server), or, when silent, accepts and holds the connection.
class TimeServer : public FixedAnswerServer {
public:
    TimeServer(std::string address, std::string bytes, Mode mode = Mode::kAnswer);

    // A server that names the given moment.
    static std::unique_ptr<TimeServer> Telling(std::string address, std::time_t when);

    // The four bytes that name a moment: seconds since 1900, big-endian.
    static std::string Bytes(std::time_t when);
};

} // namespace testsupport
