/*
 * Runs getaddrinfo on a detached thread and waits for it until a deadline. The caller and the
 * thread share one Lookup through a shared_ptr, so it stays alive for whichever of them finishes
 * last. The thread publishes its result under the mutex and signals; the caller waits in slices,
 * calls whileWaiting between them, and turns the result into addresses or a message in error.
 */
#include "platform/name_lookup.h"

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Caps each wait, so whileWaiting runs at least this often while the lookup is pending.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// One lookup, shared between the waiting caller and the thread that runs it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int code = 0;
    int systemError = 0;
    std::vector<ResolvedAddress> addresses;
};

// std::thread copies its arguments, so the request referred to here is the thread's own copy; it
// stays valid after the caller has stopped waiting.
void RunLookup(const std::shared_ptr<Lookup>& lookup, const NameLookupRequest& request)
{
    addrinfo hints {};
    hints.ai_family = request.family;
    hints.ai_socktype = request.socketType;
    // With a port given, only digits are accepted, so getaddrinfo never looks up a service name.
    if (!request.port.empty())
        hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int code
        = ::getaddrinfo(request.host.c_str(), request.port.empty() ? nullptr : request.port.c_str(), &hints, &list);
    // Read at once, before anything else can change errno; it matters only when code is
    // EAI_SYSTEM.
    const int systemError = errno;
    std::vector<ResolvedAddress> addresses;
    if (code == 0) {
        for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
            ResolvedAddress address;
            // sockaddr_storage is large enough for any family's address, so ai_addrlen bytes
            // always fit.
            std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
            address.length = entry->ai_addrlen;
            address.family = entry->ai_family;
            addresses.push_back(address);
        }
        ::freeaddrinfo(list);
    }
    // The list is built without the lock; the lock is held only to publish the result and set
    // done.
    std::lock_guard lock(lookup->mutex);
    lookup->code = code;
    lookup->systemError = systemError;
    lookup->addresses = std::move(addresses);
    lookup->done = true;
    lookup->finished.notify_all();
}

std::string LookupError(int code, int systemError)
{
    if (code == EAI_SYSTEM)
        return std::string("Host lookup failed: ") + std::strerror(systemError);
    return std::string("Host lookup failed: ") + ::gai_strerror(code);
}

} // namespace

std::optional<std::vector<ResolvedAddress>> LookupNameWithin(const NameLookupRequest& request,
    Clock::time_point deadline, std::string& error, const std::function<void()>& whileWaiting)
{
    auto lookup = std::make_shared<Lookup>();
    try {
        // The thread holds its own shared_ptr, so the Lookup outlives this function when the
        // deadline passes first.
        std::thread(RunLookup, lookup, request).detach();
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
        // Waits for the smaller of the slice and the time left: with 25 ms left that is 10 ms,
        // with 4 ms left 4 ms. Spurious wake-ups only go round the loop again.
        lookup->finished.wait_for(lock, std::min<Clock::duration>(kWaitSlice, deadline - now));
        if (!lookup->done && whileWaiting) {
            // Unlocked so the thread can publish while whileWaiting runs, however long that takes.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    if (lookup->code != 0) {
        error = LookupError(lookup->code, lookup->systemError);
        return std::nullopt;
    }
    if (lookup->addresses.empty()) {
        error = "Host lookup gave no address";
        return std::nullopt;
    }
    // Done is set, so the thread no longer touches the Lookup and its addresses can be moved out.
    return std::move(lookup->addresses);
}

} // namespace platform
