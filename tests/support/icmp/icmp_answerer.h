#pragma once

#include <cstdint>
#include <thread>

namespace testsupport {

// Answers the next ICMP echo request seen on this host with an ICMP message of
// the given type that quotes the request, as a router would. Needs a raw
// socket; run it where the system's own echo answer is turned off.
class IcmpAnswerer {
public:
    explicit IcmpAnswerer(std::uint8_t type);
    ~IcmpAnswerer();
    IcmpAnswerer(const IcmpAnswerer&) = delete;
    IcmpAnswerer& operator=(const IcmpAnswerer&) = delete;

    bool ready() const { return fd_ >= 0; }

private:
    void AnswerOne();

    std::uint8_t type_;
    int fd_ = -1;
    std::thread thread_;
};

} // namespace testsupport
