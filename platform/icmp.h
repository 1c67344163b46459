#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What came back for one echo request.
enum class IcmpReplyStatus {
    Echo, // an echo reply
    Timeout, // nothing within the wait
    Unreachable, // destination unreachable, from the address that said so
    TimeExceeded, // time to live exceeded, from the address that said so
    Other, // another ICMP message about the request, from the address that sent it
};

struct IcmpReply {
    IcmpReplyStatus status = IcmpReplyStatus::Timeout;
    // Bytes of the whole received IP datagram (normally 72); 0 on a time-out.
    int bytesReceived = 0;
    // The replying address as dotted text; "0.0.0.0" on a time-out.
    std::string fromAddress = "0.0.0.0";
    // The sequence number of the request.
    int sequence = 0;
    // Time to live of the reply; 0 on a time-out.
    int ttl = 0;
    // Tick counter after the reply minus before the request, in ms (a fast
    // answer often measures 0); on a time-out the elapsed wait.
    std::uint32_t roundTripMs = 0;
};

// How the client reaches the network: a raw ICMP socket (needs privileges),
// else a datagram ICMP socket (where the system's ping group range allows it).
enum class IcmpSocketKind { Automatic, Raw, Datagram };

// An ICMP echo client for IPv4: one request of 52 bytes per call, then a wait
// for its answer. The sequence number starts at 3489 and goes up by one after
// every request the client sends.
// The Internet checksum of an ICMP message (RFC 1071), as it goes into the
// message's checksum field (in the message's own byte order).
std::uint16_t IcmpChecksum(const std::uint8_t* data, std::size_t size);

class IcmpClient {
public:
    explicit IcmpClient(std::uint32_t replyWaitMs = 5000, IcmpSocketKind kind = IcmpSocketKind::Automatic);

    // Sends one echo request to the host (a name or a dotted address) and waits
    // at most the reply wait for its answer; an answer that does not come
    // gives a Timeout reply, and an ICMP message of any kind about the request
    // is a reply with its status. The name lookup, too, ends within the reply
    // wait. None, with the reason in error when given, when the call fails: a
    // name that cannot be resolved in time, no ICMP socket, or a send that
    // fails.
    std::optional<IcmpReply> Ping(std::string_view host, std::string* error = nullptr);

    std::uint32_t replyWaitMs() const { return replyWaitMs_; }
    int nextSequence() const { return sequence_; }

private:
    std::uint32_t replyWaitMs_;
    IcmpSocketKind kind_;
    int sequence_ = 3489;
};

} // namespace platform
