/*
 * Runs one daytime request as three stages in turn: the host and port are parsed and the name is
 * looked up, each resolved address is tried until one connects, then the answer is read until the
 * server closes, the answer deadline passes or the size cap is reached. Each stage gets its own
 * deadline, set when the stage before it ends. Every wait pumps window messages, so handlers may
 * run meanwhile; Request's busy flag turns away a request started from such a handler.
 */
#include "platform/daytime_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host_port.h"
#include "platform/message_pump.h"
#include "platform/name_lookup.h"
#include "platform/stream_connect.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Window messages are handled at least this often while a request waits.
constexpr auto kPumpSlice = std::chrono::milliseconds(10);
// A daytime answer is one short line; anything beyond this is not read.
constexpr std::size_t kMaxAnswerBytes = 4096;

// Looks the host name up in a thread of its own, so the wait is bounded and
// window messages are pumped meanwhile.
std::optional<std::vector<ResolvedAddress>> Resolve(
    const HostPort& target, Clock::time_point deadline, std::string& error)
{
    // The port goes as decimal text; AF_UNSPEC lets the lookup return IPv4 and IPv6 addresses
    // alike.
    const NameLookupRequest request { target.host, std::to_string(target.port), AF_UNSPEC, SOCK_STREAM };
    return LookupNameWithin(request, deadline, error, PumpMessages);
}

// Waits until the socket is ready for the events or the deadline passes,
// pumping window messages between short polls.
bool WaitReady(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // The slice is capped by the time left: with 4 ms left, poll waits 4 ms; with 30 ms left,
        // 10 ms. Rounding up keeps a remaining 0.3 ms from becoming a zero-timeout poll.
        const auto slice = std::min<Clock::duration>(kPumpSlice, deadline - now);
        const auto slice_ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(slice_ms));
        if (ready > 0)
            return true;
        // An interrupted poll just pumps and polls again.
        if (ready < 0 && errno != EINTR)
            return true; // the following call reports the error
        PumpMessages();
    }
}

UniqueFd Connect(const std::vector<ResolvedAddress>& addresses, Clock::time_point deadline, std::string& error)
{
    // This stays the error when the address list is empty.
    error = "Connection failed";
    for (const ResolvedAddress& address : addresses) {
        StreamConnection connection = ConnectStream(address.family, reinterpret_cast<const sockaddr*>(&address.storage),
            address.length, [&](int fd) { return WaitReady(fd, POLLOUT, deadline); });
        if (connection.socket)
            return std::move(connection.socket);
        error = connection.error;
        // The deadline is shared by all addresses, so after a timeout the later ones would have no
        // time left.
        if (connection.timedOut)
            return UniqueFd();
    }
    return UniqueFd();
}

} // namespace

DaytimeAnswer DaytimeClient::Request()
{
    if (busy_) {
        DaytimeAnswer refused;
        refused.error = "A request of this client is already running";
        return refused;
    }
    busy_ = true;
    // Clears busy_ on every way out of RequestOnce, exceptions included.
    struct ClearBusy {
        bool& busy;
        ~ClearBusy() { busy = false; }
    } clear { busy_ };
    return RequestOnce();
}

DaytimeAnswer DaytimeClient::RequestOnce()
{
    DaytimeAnswer answer;
    const std::optional<HostPort> target = ParseHostPort(host_, port_);
    // A host setting that parses but names no host is turned away before any lookup.
    if (!target || target->host.empty()) {
        answer.error = "Host lookup failed: no host";
        return answer;
    }
    const auto lookup_deadline = Clock::now() + std::chrono::milliseconds(time_out_ms_);
    const auto addresses = Resolve(*target, lookup_deadline, answer.error);
    if (!addresses)
        return answer;

    // Taken after the lookup, so a slow lookup does not shorten the connection's time.
    const auto connect_deadline = Clock::now() + std::chrono::milliseconds(time_out_ms_);
    const UniqueFd connection = Connect(*addresses, connect_deadline, answer.error);
    if (!connection)
        return answer;

    const auto answer_deadline = Clock::now() + std::chrono::milliseconds(answer_time_out_ms_);
    std::string text;
    char buffer[512];
    // The cap is checked before each read, so the text may exceed it by up to one buffer: at most
    // 4095 + 512 = 4607 bytes.
    while (text.size() < kMaxAnswerBytes) {
        // A timeout ends reading but keeps what arrived; only empty text counts as a failure.
        if (!WaitReady(connection.get(), POLLIN, answer_deadline))
            break;
        const ssize_t received = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (received == 0)
            break;
        if (received < 0) {
            // A spurious wake or interrupt goes back to waiting, under the same deadline.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            answer.error = std::string("Socket error: ") + std::strerror(errno);
            return answer;
        }
        text.append(buffer, static_cast<std::size_t>(received));
    }
    if (text.empty()) {
        answer.error = "No answer from the server";
        return answer;
    }
    answer.succeeded = true;
    answer.text = std::move(text);
    return answer;
}

} // namespace platform
