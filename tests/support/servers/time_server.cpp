#include "tests/support/servers/time_server.h"

#include <unistd.h>

#include <cstdint>

namespace testsupport {

TimeServer::TimeServer(std::string address, std::string bytes, Mode mode)
    : bytes_(std::move(bytes))
    , mode_(mode)
    , listener_(std::make_unique<LoopbackListener>(std::move(address), [this](int fd) { OnConnection(fd); }))
{
}

TimeServer::~TimeServer()
{
    listener_.reset();
    for (const int fd : held_open_)
        ::close(fd);
}

std::unique_ptr<TimeServer> TimeServer::Telling(std::string address, std::time_t when)
{
    return std::make_unique<TimeServer>(std::move(address), Bytes(when));
}

std::string TimeServer::Bytes(std::time_t when)
{
    const auto since1900 = static_cast<std::uint32_t>(static_cast<std::int64_t>(when) + 2'208'988'800);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((since1900 >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

std::size_t TimeServer::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void TimeServer::OnConnection(int fd)
{
    std::lock_guard lock(mutex_);
    ++connections_;
    if (mode_ == Mode::kSilent) {
        held_open_.push_back(fd);
        return;
    }
    WriteAll(fd, bytes_);
    ::close(fd);
}

} // namespace testsupport
