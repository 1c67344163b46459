/*
 * Sends one IPv4 ICMP echo request and waits for whatever answers it. Ping resolves the host
 * within the reply wait, opens a raw or datagram ICMP socket as the kind allows, builds and
 * checksums a 52-byte request, then polls until the deadline. Each readable message goes to the
 * reader for its socket kind: the whole datagram, the ICMP payload with the time to live as
 * ancillary data, or the socket's error queue. Classify then decides whether the message belongs
 * to this request; anything else is skipped and the wait goes on. The client's sequence counter is
 * the only state carried from one call to the next.
 */
#include "platform/icmp.h"

#include "platform/clock.h"
#include "platform/name_lookup.h"
#include "platform/unique_fd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

namespace platform {
namespace {

constexpr std::size_t kRequestSize = 52; // 8-byte header, tick count, filler
// Added to datagram-socket sizes, so a 52-byte reply reports 72 bytes as a raw socket would (an IP
// header without options).
constexpr int kIpHeaderSize = 20; // what a datagram socket leaves out

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The lookup runs on a thread of its own, so the reply wait bounds it too.
std::optional<in_addr> Resolve(std::string_view host, std::uint32_t waitMs, std::string* error)
{
    // The deadline is now plus the reply wait, so a slow lookup ends as "Host not found" with the
    // lookup's own reason.
    const NameLookupRequest request { std::string(host), {}, AF_INET, SOCK_RAW };
    std::string reason;
    const auto found
        = LookupNameWithin(request, std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs), reason);
    if (!found) {
        SetError(error, "Host not found: " + request.host + " (" + reason + ")");
        return std::nullopt;
    }
    // Only the first address found is pinged; its storage is read as an IPv4 sockaddr_in.
    return reinterpret_cast<const sockaddr_in*>(&found->front().storage)->sin_addr;
}

std::string Dotted(in_addr address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Copies two bytes as they lie, with no byte swap and no alignment need; callers apply ntohs where
// a field is in network order.
std::uint16_t Read16(const std::uint8_t* p)
{
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Milliseconds left of the wait, never negative: with start 1000 and wait 5000, a tick count of
// 4000 leaves 2000 and one of 7000 leaves 0.
std::uint32_t Remaining(std::uint64_t start, std::uint32_t wait)
{
    const std::uint64_t elapsed = TickCountMs() - start;
    return elapsed >= wait ? 0 : static_cast<std::uint32_t>(wait - elapsed);
}

enum class Match { Ignore, Reply, Unreachable, TimeExceeded, OtherAnswer };

// Decides whether an ICMP message of the given type answers the request with this id and sequence.
// checkId is false for datagram sockets, whose identifier the system sets itself, so there only
// the sequence must match.
Match Classify(std::uint8_t type, const std::uint8_t* icmp, std::size_t size, std::uint16_t id, std::uint16_t sequence,
    bool checkId)
{
    // Every ICMP message has an 8-byte header; anything shorter cannot be read.
    if (size < 8)
        return Match::Ignore;
    if (type == ICMP_ECHOREPLY) {
        // The id is compared as stored, without ntohs, because Ping writes it without htons; the
        // sequence went out through htons and is turned back here.
        const bool mine = (!checkId || Read16(icmp + 4) == id) && ntohs(Read16(icmp + 6)) == sequence;
        return mine ? Match::Reply : Match::Ignore;
    }
    if (type == ICMP_ECHO)
        return Match::Ignore; // our own request, seen again on the loopback
    // An error message carries the IP header and the first 8 bytes of the
    // packet it is about: it is an answer to us when that is our request.
    if (size < 8 + 20 + 8)
        return Match::Ignore;
    const std::uint8_t* inner = icmp + 8;
    // The inner header length comes from its IHL field: 0x45 gives 5 * 4 = 20 bytes, and options
    // make it longer, so the size is checked again against it.
    const std::size_t innerHeader = static_cast<std::size_t>(inner[0] & 0x0F) * 4;
    // Byte 9 of the inner IP header is its protocol; only an ICMP packet can be our request.
    if (inner[9] != IPPROTO_ICMP || size < 8 + innerHeader + 8)
        return Match::Ignore;
    const std::uint8_t* request = inner + innerHeader;
    // The quoted packet must be an echo request with our identifiers; an error about another ping
    // is skipped.
    if (request[0] != ICMP_ECHO || (checkId && Read16(request + 4) != id) || ntohs(Read16(request + 6)) != sequence)
        return Match::Ignore;
    if (type == ICMP_DEST_UNREACH)
        return Match::Unreachable;
    if (type == ICMP_TIME_EXCEEDED)
        return Match::TimeExceeded;
    // Any other type that quotes our request still ends the wait, as Other.
    return Match::OtherAnswer;
}

// What a reader made of one message; Ignore, with an empty reply, when it is no answer to this
// request.
struct Received {
    Match match = Match::Ignore;
    IcmpReply reply;
};

// One message from a raw socket: the whole IP datagram.
Received ReadRaw(int fd, std::uint16_t id, std::uint16_t sequence)
{
    std::array<std::uint8_t, 1500> buffer {};
    sockaddr_in from {};
    socklen_t fromSize = sizeof from;
    const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    Received result;
    // A raw IPv4 socket delivers the IP header too, so fewer than 20 bytes cannot be parsed; -1
    // from a failed read lands here as well.
    if (got < kIpHeaderSize)
        return result;
    // The ICMP part starts after the IP header's own length, which options can make longer than
    // 20.
    const std::size_t header = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    if (static_cast<std::size_t>(got) < header + 8)
        return result;
    const std::uint8_t* icmp = buffer.data() + header;
    result.match = Classify(icmp[0], icmp, static_cast<std::size_t>(got) - header, id, sequence, true);
    result.reply.bytesReceived = static_cast<int>(got);
    result.reply.fromAddress = Dotted(from.sin_addr);
    // Byte 8 of the IP header is its time to live.
    result.reply.ttl = buffer[8];
    return result;
}

// One message from a datagram socket with its sender and its ancillary data.
// Not copied: the message header points into the rest.
struct DatagramMessage {
    std::array<std::uint8_t, 1500> buffer {};
    alignas(cmsghdr) std::array<char, 512> control {};
    sockaddr_in peer {};
    iovec io {};
    msghdr header {};

    DatagramMessage() = default;
    DatagramMessage(const DatagramMessage&) = delete;
    DatagramMessage& operator=(const DatagramMessage&) = delete;

    // Rebuilds every pointer and length of the message header before each receive, since recvmsg
    // shrinks the name and control lengths; returns the byte count or -1.
    ssize_t Receive(int fd, int flags)
    {
        io = { buffer.data(), buffer.size() };
        header = {};
        header.msg_name = &peer;
        header.msg_namelen = sizeof peer;
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        return ::recvmsg(fd, &header, flags);
    }
};

// One echo reply from a datagram socket: the ICMP part only; the time to live
// comes as ancillary data.
Received ReadDatagram(int fd, std::uint16_t sequence)
{
    DatagramMessage message;
    const ssize_t got = message.Receive(fd, 0);
    Received result;
    // Fewer than 8 bytes is no ICMP header; this also covers -1 from a failed receive.
    if (got < 8)
        return result;
    const std::uint8_t* icmp = message.buffer.data();
    result.match = Classify(icmp[0], icmp, static_cast<std::size_t>(got), 0, sequence, false);
    // Adds the IP header the socket leaves out: a 52-byte reply reports 72.
    result.reply.bytesReceived = static_cast<int>(got) + kIpHeaderSize;
    result.reply.fromAddress = Dotted(message.peer.sin_addr);
    // The time to live arrives only because Ping set IP_RECVTTL; without it ttl stays 0.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message.header); c; c = CMSG_NXTHDR(&message.header, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
            int ttl = 0;
            std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
            result.reply.ttl = ttl;
        }
    }
    return result;
}

// An ICMP error about our request, queued on a datagram socket.
Received ReadDatagramError(int fd)
{
    DatagramMessage message;
    Received result;
    // MSG_ERRQUEUE reads a queued error instead of a normal message; its data is the offending
    // packet.
    const ssize_t got = message.Receive(fd, MSG_ERRQUEUE);
    if (got < 0)
        return result;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message.header); c; c = CMSG_NXTHDR(&message.header, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err err {};
        std::memcpy(&err, CMSG_DATA(c), sizeof err);
        // Only errors reported by an ICMP message count; others are skipped, and if none qualifies
        // the result stays Ignore. When several qualify, the last one wins.
        if (err.ee_origin != SO_EE_ORIGIN_ICMP)
            continue;
        sockaddr_in offender {};
        // The offender address follows the extended error inside the ancillary data, so it is read
        // through the original pointer, not the copy.
        std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))), sizeof offender);
        result.match = err.ee_type == ICMP_DEST_UNREACH ? Match::Unreachable
            : err.ee_type == ICMP_TIME_EXCEEDED         ? Match::TimeExceeded
                                                        : Match::OtherAnswer;
        result.reply.fromAddress = Dotted(offender.sin_addr);
        // The size of the ICMP error as it arrived: the queued 52-byte request plus an 8-byte ICMP
        // header and two 20-byte IP headers gives 100.
        result.reply.bytesReceived = static_cast<int>(got) + 8 + 2 * kIpHeaderSize;
    }
    return result;
}

} // namespace

IcmpClient::IcmpClient(std::uint32_t replyWaitMs, IcmpSocketKind kind)
    : replyWaitMs_(replyWaitMs)
    , kind_(kind)
{
}

std::optional<IcmpReply> IcmpClient::Ping(std::string_view host, std::string* error)
{
    // The reply clock starts only at the send, so a call can last up to the lookup's wait plus the
    // reply wait.
    const std::optional<in_addr> target = Resolve(host, replyWaitMs_, error);
    if (!target)
        return std::nullopt;

    int fd = -1;
    bool raw = false;
    // Automatic tries a raw socket first and falls back to a datagram one; Raw and Datagram each
    // try only their own kind.
    if (kind_ != IcmpSocketKind::Datagram) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = fd >= 0;
    }
    if (fd < 0 && kind_ != IcmpSocketKind::Raw)
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        SetError(error, std::string("Cannot open an ICMP socket: ") + std::strerror(errno));
        return std::nullopt;
    }
    UniqueFd socketFd(fd);
    // A datagram socket returns only the ICMP payload, so the time to live is requested as
    // ancillary data. IP_RECVERR queues ICMP errors about the request, which poll then reports as
    // POLLERR. Failures of these calls are ignored: the reply then lacks a ttl, or an error ends
    // as a time-out.
    if (!raw) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }

    // The low 16 bits of the process id tell this process's requests apart on a raw socket.
    const std::uint16_t id = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
    // Only the low 16 bits of the counter go into the packet, so 65536 goes out as 0.
    const auto sequence = static_cast<std::uint16_t>(sequence_);
    // Zero-filled, so the checksum field is 0 while the checksum is computed over the whole
    // request.
    std::array<std::uint8_t, kRequestSize> request {};
    request[0] = ICMP_ECHO;
    const std::uint16_t netId = id;
    const std::uint16_t netSequence = htons(sequence);
    std::memcpy(&request[4], &netId, 2);
    std::memcpy(&request[6], &netSequence, 2);
    // The low 32 bits of the start tick go into bytes 8 to 11, and bytes 12 to 51 are filler.
    const std::uint64_t start = TickCountMs();
    const auto stamp = static_cast<std::uint32_t>(start);
    std::memcpy(&request[8], &stamp, sizeof stamp);
    for (std::size_t i = 12; i < request.size(); ++i)
        request[i] = 'E';
    const std::uint16_t sum = IcmpChecksum(request.data(), request.size());
    std::memcpy(&request[2], &sum, 2);

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr = *target;
    const ssize_t sent
        = ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // The sequence advances even when the send fails, so every attempt uses a new number.
    ++sequence_;
    if (sent != static_cast<ssize_t>(request.size())) {
        SetError(error, std::string("Cannot send the echo request: ") + std::strerror(errno));
        return std::nullopt;
    }

    for (;;) {
        const std::uint32_t left = Remaining(start, replyWaitMs_);
        pollfd wait { fd, POLLIN, 0 };
        // With no time left, poll is skipped and the call ends as a time-out.
        const int ready = left == 0 ? 0 : ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll failure other than an interruption also ends as a time-out.
        if (ready <= 0) {
            IcmpReply timeout;
            timeout.status = IcmpReplyStatus::Timeout;
            timeout.sequence = sequence;
            timeout.roundTripMs = static_cast<std::uint32_t>(TickCountMs() - start);
            return timeout;
        }
        Received got;
        // On a datagram socket, POLLERR means an ICMP error is queued, which an ordinary read
        // would not return.
        if (raw)
            got = ReadRaw(fd, id, sequence);
        else if (wait.revents & POLLERR)
            got = ReadDatagramError(fd);
        else
            got = ReadDatagram(fd, sequence);
        // Messages for other requests or processes do not end the wait; the loop goes on with the
        // time left.
        if (got.match == Match::Ignore)
            continue;
        got.reply.status = got.match == Match::Reply ? IcmpReplyStatus::Echo
            : got.match == Match::Unreachable        ? IcmpReplyStatus::Unreachable
            : got.match == Match::TimeExceeded       ? IcmpReplyStatus::TimeExceeded
                                                     : IcmpReplyStatus::Other;
        got.reply.sequence = sequence;
        got.reply.roundTripMs = static_cast<std::uint32_t>(TickCountMs() - start);
        return got.reply;
    }
}

// One's complement sum of 16-bit words, each read low byte first, with an odd last byte added as a
// low byte. Carries are folded back until the sum fits in 16 bits: 0x1FFFE becomes 0xFFFE + 1 =
// 0xFFFF, whose complement, 0, is returned.
std::uint16_t IcmpChecksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] | (data[i + 1] << 8));
    if (size % 2)
        sum += data[size - 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

} // namespace platform
