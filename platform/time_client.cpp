/*
 * Asks an RFC 868 time server for the time. Request parses host and port, resolves the name within
 * the connect time-out, tries each address in turn through ConnectStream with a poll-based wait,
 * then reads four bytes under a separate read deadline and converts them to seconds since 1970.
 * Every failure returns early with its reason in error; succeeded is set only at the end.
 */
#include "platform/time_client.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/host_port.h"
#include "platform/name_lookup.h"
#include "platform/stream_connect.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    // Rounded up, so 0.4 ms left counts as 1 ms and poll gets no zero time-out before the
    // deadline; a past deadline gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events until the deadline; false when it passed first.
bool WaitReady(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const int left = MillisecondsLeft(deadline);
        // A deadline already reached ends the wait without polling.
        if (left == 0)
            return false;
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, left);
        if (ready > 0)
            return true;
        // EINTR polls again with the time left recomputed.
        if (ready < 0 && errno != EINTR)
            return true; // the following call reports the error
    }
}

UniqueFd ConnectTo(const ResolvedAddress& address, int time_out_ms, std::string& error)
{
    // Each address gets its own full time-out, so three unreachable addresses can take three times
    // connect_time_out_ms_.
    const auto deadline = Clock::now() + std::chrono::milliseconds(time_out_ms);
    StreamConnection connection = ConnectStream(address.family, reinterpret_cast<const sockaddr*>(&address.storage),
        address.length, [&](int fd) { return WaitReady(fd, POLLOUT, deadline); });
    if (!connection.socket)
        error = connection.error;
    return std::move(connection.socket);
}

} // namespace

TimeReading TimeClient::Request() const
{
    TimeReading reading;
    const std::optional<HostPort> target = ParseHostPort(host_, port_);
    if (!target || target->host.empty()) {
        reading.error = "Host lookup failed: no host";
        return reading;
    }
    const auto started = Clock::now();
    // The name lookup has the connection's time-out: a name server that never
    // answers does not hold the window longer than a server that does not.
    const NameLookupRequest request { target->host, std::to_string(target->port), AF_UNSPEC, SOCK_STREAM };
    std::string reason;
    const auto addresses = LookupNameWithin(request, started + std::chrono::milliseconds(connect_time_out_ms_), reason);
    if (!addresses) {
        reading.error = "Host lookup failed: " + reason;
        return reading;
    }

    UniqueFd connection;
    // Preset for an empty address list; each failed attempt overwrites it, so when all fail the
    // last address's reason is reported.
    reading.error = "Host lookup gave no address";
    for (const ResolvedAddress& address : *addresses) {
        connection = ConnectTo(address, connect_time_out_ms_, reading.error);
        if (connection)
            break;
    }
    if (!connection)
        return reading;

    unsigned char bytes[4];
    std::size_t received = 0;
    // The read deadline starts once connected, separate from the connect time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(read_time_out_ms_);
    while (received < sizeof bytes) {
        if (!WaitReady(connection.get(), POLLIN, deadline)) {
            reading.error = "Read timed out";
            return reading;
        }
        // Bytes may arrive in pieces, say 3 then 1; each recv fills only the part still missing.
        const ssize_t got = ::recv(connection.get(), bytes + received, sizeof bytes - received, 0);
        if (got == 0) {
            reading.error = "Connection closed before the time arrived";
            return reading;
        }
        if (got < 0) {
            // poll may report readiness with no data yet; the loop waits again until the deadline.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            reading.error = std::string("Socket error: ") + std::strerror(errno);
            return reading;
        }
        received += static_cast<std::size_t>(got);
    }
    // The round trip counts from before the name lookup, so lookup and connect time are included.
    const auto round_trip_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // Big-endian: bytes 0x83 0xAA 0x7E 0x80 give 2208988800, which converts to 0, 1970-01-01 00:00
    // UTC.
    const std::uint32_t since1900 = (std::uint32_t { bytes[0] } << 24) | (std::uint32_t { bytes[1] } << 16)
        | (std::uint32_t { bytes[2] } << 8) | std::uint32_t { bytes[3] };
    // Half the round trip, in whole seconds, is the time the answer travelled.
    const std::int64_t half_round_trip_s = round_trip_ms / 2 / 1000;
    // Computed in 64 bits, so a count below the 1970 offset gives a negative time rather than
    // wrapping.
    reading.when = static_cast<std::time_t>(std::int64_t { since1900 } - kSecondsFrom1900To1970 + half_round_trip_s);
    reading.succeeded = true;
    // Clears the preset "Host lookup gave no address" text left from the address loop.
    reading.error.clear();
    return reading;
}

} // namespace platform
