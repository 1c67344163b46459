/*
 * Counts each connection that the listener's thread hands over. It either writes the fixed answer
 * and closes the connection, or, in silent mode, keeps the descriptor open until destruction.
 */
#include "tests/support/servers/fixed_answer_server.h"

#include <unistd.h>

namespace testsupport {

FixedAnswerServer::FixedAnswerServer(std::string address, std::string answer, Mode mode)
    : answer_(std::move(answer))
    , mode_(mode)
    , listener_(std::make_unique<LoopbackListener>(std::move(address), [this](int fd) { OnConnection(fd); }))
{
}

FixedAnswerServer::~FixedAnswerServer()
{
    // The listener is stopped first, so no callback can add to held_open_ while its descriptors
    // are being closed.
    listener_.reset();
    for (const int fd : held_open_)
        ::close(fd);
}

std::size_t FixedAnswerServer::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void FixedAnswerServer::OnConnection(int fd)
{
    std::lock_guard lock(mutex_);
    ++connections_;
    if (mode_ == Mode::kSilent) {
        held_open_.push_back(fd);
        return;
    }
    WriteAll(fd, answer_);
    ::close(fd);
}

} // namespace testsupport
