/*
 * Opens a raw ICMP socket and, on a background thread, waits for one echo request and answers it
 * with an ICMP message of the chosen type that quotes the request. The destructor joins that
 * thread, so it blocks until an answer is sent or five seconds pass with nothing received.
 */
#include "tests/support/icmp/icmp_answerer.h"

#include "platform/icmp.h"

#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace testsupport {

IcmpAnswerer::IcmpAnswerer(std::uint8_t type)
    : type_(type)
    , fd_(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP))
{
    if (fd_ >= 0)
        thread_ = std::thread([this] { AnswerOne(); });
}

IcmpAnswerer::~IcmpAnswerer()
{
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void IcmpAnswerer::AnswerOne()
{
    for (;;) {
        pollfd wait { fd_, POLLIN, 0 };
        // Each wait lasts five seconds and starts again after every packet that is skipped.
        if (::poll(&wait, 1, 5000) <= 0)
            return;
        std::array<std::uint8_t, 1500> packet {};
        sockaddr_in from {};
        socklen_t fromSize = sizeof from;
        const ssize_t got
            = ::recvfrom(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 20)
            continue;
        // The low four bits of the first IP byte count the header in 32-bit words: 5 gives 20
        // bytes, and the largest value, 15, gives 60.
        const std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (static_cast<std::size_t>(got) < header + 8 || packet[header] != ICMP_ECHO)
            continue;
        // Type, code, checksum, four unused bytes, then the request's IP header
        // and the first eight bytes of its ICMP part.
        std::array<std::uint8_t, 8 + 60 + 8> answer {};
        // With a 20-byte IP header this sends 36 bytes: 8 of ICMP header, 20 quoted, and 8 of the
        // request's ICMP part.
        const std::size_t size = 8 + header + 8;
        answer[0] = type_;
        std::memcpy(answer.data() + 8, packet.data(), header + 8);
        const std::uint16_t sum = platform::IcmpChecksum(answer.data(), size);
        std::memcpy(&answer[2], &sum, 2);
        ::sendto(fd_, answer.data(), size, 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        return;
    }
}

} // namespace testsupport
