#include "platform/daytime_client.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host_port.h"
#include "platform/message_pump.h"
#include "platform/stream_connect.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Window messages are handled at least this often while a request waits.
constexpr auto kPumpSlice = std::chrono::milliseconds(10);
// A daytime answer is one short line; anything beyond this is not read.
constexpr std::size_t kMaxAnswerBytes = 4096;

struct Address {
    sockaddr_storage storage {};
    socklen_t length = 0;
    int family = 0;
};

// One name lookup, shared between the waiting request and the thread that
// runs it; a lookup that outlives its wait finishes alone and frees this.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    std::vector<Address> addresses;
};

void RunLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host, const std::string& port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int code = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    std::vector<Address> addresses;
    if (code == 0) {
        for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
            Address address;
            std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
            address.length = entry->ai_addrlen;
            address.family = entry->ai_family;
            addresses.push_back(address);
        }
        ::freeaddrinfo(list);
    }
    std::lock_guard lock(lookup->mutex);
    lookup->code = code;
    lookup->addresses = std::move(addresses);
    lookup->done = true;
    lookup->finished.notify_all();
}

std::string LookupError(int code)
{
    if (code == EAI_SYSTEM)
        return std::string("Host lookup failed: ") + std::strerror(errno);
    return std::string("Host lookup failed: ") + ::gai_strerror(code);
}

// Looks the host name up in a thread of its own, so the wait is bounded and
// window messages are pumped meanwhile.
std::optional<std::vector<Address>> Resolve(const HostPort& target, Clock::time_point deadline, std::string& error)
{
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread(RunLookup, lookup, target.host, std::to_string(target.port)).detach();
    } catch (const std::system_error&) {
        error = "Host lookup failed: no thread";
        return std::nullopt;
    }
    std::unique_lock lock(lookup->mutex);
    while (!lookup->done) {
        const auto now = Clock::now();
        if (now >= deadline) {
            error = "Host lookup timed out";
            return std::nullopt;
        }
        lookup->finished.wait_for(lock, std::min<Clock::duration>(kPumpSlice, deadline - now));
        if (!lookup->done) {
            lock.unlock();
            PumpMessages();
            lock.lock();
        }
    }
    if (lookup->code != 0) {
        error = LookupError(lookup->code);
        return std::nullopt;
    }
    if (lookup->addresses.empty()) {
        error = "Host lookup gave no address";
        return std::nullopt;
    }
    return std::move(lookup->addresses);
}

// Waits until the socket is ready for the events or the deadline passes,
// pumping window messages between short polls.
bool WaitReady(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        const auto slice = std::min<Clock::duration>(kPumpSlice, deadline - now);
        const auto slice_ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(slice_ms));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // the following call reports the error
        PumpMessages();
    }
}

UniqueFd Connect(const std::vector<Address>& addresses, Clock::time_point deadline, std::string& error)
{
    error = "Connection failed";
    for (const Address& address : addresses) {
        StreamConnection connection = ConnectStream(address.family, reinterpret_cast<const sockaddr*>(&address.storage),
            address.length, [&](int fd) { return WaitReady(fd, POLLOUT, deadline); });
        if (connection.socket)
            return std::move(connection.socket);
        error = connection.error;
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
    if (!target || target->host.empty()) {
        answer.error = "Host lookup failed: no host";
        return answer;
    }
    const auto lookup_deadline = Clock::now() + std::chrono::milliseconds(time_out_ms_);
    const auto addresses = Resolve(*target, lookup_deadline, answer.error);
    if (!addresses)
        return answer;

    const auto connect_deadline = Clock::now() + std::chrono::milliseconds(time_out_ms_);
    const UniqueFd connection = Connect(*addresses, connect_deadline, answer.error);
    if (!connection)
        return answer;

    const auto answer_deadline = Clock::now() + std::chrono::milliseconds(answer_time_out_ms_);
    std::string text;
    char buffer[512];
    while (text.size() < kMaxAnswerBytes) {
        if (!WaitReady(connection.get(), POLLIN, answer_deadline))
            break;
        const ssize_t received = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (received == 0)
            break;
        if (received < 0) {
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
