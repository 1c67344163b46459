/*
 * Builds the four-byte answer of the time protocol for a moment and wraps it in a fixed-answer
 * server.
 */
#include "tests/support/servers/time_server.h"

#include <cstdint>

namespace testsupport {

TimeServer::TimeServer(std::string address, std::string bytes, Mode mode)
    : FixedAnswerServer(std::move(address), std::move(bytes), mode)
{
}

std::unique_ptr<TimeServer> TimeServer::Telling(std::string address, std::time_t when)
{
    return std::make_unique<TimeServer>(std::move(address), Bytes(when));
}

std::string TimeServer::Bytes(std::time_t when)
{
    // 2,208,988,800 is the count of seconds from 1900 to 1970; when = 0 gives 0x83AA7E80, sent as
    // 83 AA 7E 80.
    const auto since1900 = static_cast<std::uint32_t>(static_cast<std::int64_t>(when) + 2'208'988'800);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((since1900 >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

} // namespace testsupport
