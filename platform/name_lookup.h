#pragma once

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One address a host name stands for, ready for socket calls.
struct ResolvedAddress {
    sockaddr_storage storage {};
    socklen_t length = 0;
    int family = 0;
};

struct NameLookupRequest {
    std::string host;
    // A port number as text, or empty for none.
    std::string port;
    int family = 0; // AF_UNSPEC, AF_INET, ...
    int socketType = 0; // SOCK_STREAM, SOCK_RAW, ...
};

// Looks the name up on a thread of its own, so that the caller's wait ends at
// the deadline even when the system's resolver takes longer; a lookup that
// outlives its wait finishes alone. While it waits, whileWaiting (when given)
// is called at least every 10 ms. None, with the reason in error, when the
// name gives no address or the deadline passes first.
std::optional<std::vector<ResolvedAddress>> LookupNameWithin(const NameLookupRequest& request,
    std::chrono::steady_clock::time_point deadline, std::string& error, const std::function<void()>& whileWaiting = {});

} // namespace platform
