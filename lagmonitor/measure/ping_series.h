#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/icmp.h"

// The monitor's ping: echo series to the ping target and their reply lines.
namespace lagmonitor {

// "%d bytes from %s: icmp_seq=%d ttl=%d time%s%d ms", with "<1" and no
// number for a round trip of 0.
std::string FormatPingReply(const platform::IcmpReply& reply);

// Owns the echo client for the program's life, so the sequence numbers go on
// across runs. The reply event either writes a "p: " line (the logging
// handler) or nothing (the silent handler that the closing of the log sets).
class PingSeries {
public:
    using LineWriter = std::function<void(const std::string& message, const std::string& prefix)>;

    explicit PingSeries(LineWriter addtofile, std::uint32_t replyWaitMs = 5000,
        platform::IcmpSocketKind kind = platform::IcmpSocketKind::Automatic);

    // Sends count echoes to host, one after the other; after every reply the
    // window's messages are handled. Stops at the first failed echo (an answer of
    // another kind than echo reply, unreachable or time exceeded fails too) and gives
    // its message (for the error box); none when every echo went out.
    std::optional<std::string> ping(std::string_view host, int count);

    // The reply event goes to the silent handler (closing of the log) ...
    void SilenceReplies() { logging_ = false; }
    // ... or back to the logging handler (start of a run).
    void LogReplies() { logging_ = true; }
    bool LogsReplies() const { return logging_; }

    // The reply handlers.
    void IdIcmpClient1Reply(const platform::IcmpReply& reply);
    void IdIcmpClient2Reply(const platform::IcmpReply&) { }

    platform::IcmpClient& Client() { return client_; }

private:
    LineWriter addtofile_;
    platform::IcmpClient client_;
    bool logging_ = true;
};

} // namespace lagmonitor
