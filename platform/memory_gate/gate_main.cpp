// The memory gate: the one program of the suite that holds the right to
// trace (CAP_SYS_PTRACE), so that the tools, which load code their
// environment names (Qt's plugins, X's settings), need none. A tool starts it
// as its child with one end of a socket pair as descriptor 0; it opens, reads
// and writes the memory of the tool's own game (its user and group, no
// capability, dumpable, in the gate's user namespace), checked before and
// after every open, and ends when the tool goes. It reads no environment variable,
// no settings file, and loads nothing at run time.
#include "platform/memory_gate/protocol.h"
#include "platform/memory_gate/target_check.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace memory_gate {
namespace {

// Enough for the few values a tool moves at once.
constexpr std::size_t kMaxOpen = 64;

std::vector<char> Answered(int error, std::uint32_t handle = 0, const std::string& reason = {})
{
    Answer answer {};
    answer.error = error;
    answer.handle = handle;
    std::strncpy(answer.reason, reason.c_str(), sizeof answer.reason - 1);
    std::vector<char> bytes(sizeof answer);
    std::memcpy(bytes.data(), &answer, sizeof answer);
    return bytes;
}

class Gate {
public:
    ~Gate()
    {
        for (const auto& [handle, fd] : open_)
            ::close(fd);
    }

    // One request in, its answer (none for Close) out.
    std::vector<char> Serve(const char* packet, std::size_t size)
    {
        Request request {};
        if (size < sizeof request)
            return Answered(EINVAL);
        std::memcpy(&request, packet, sizeof request);
        const char* payload = packet + sizeof request;
        const std::size_t payloadSize = size - sizeof request;
        switch (request.op) {
        case Op::Open:
            return OpenFor(request);
        case Op::Read:
            return ReadFrom(FdOf(request.handle), request, payload, payloadSize);
        case Op::OpenRead: {
            const Opened opened = OpenChecked(request.pid, request.writable != 0);
            if (opened.fd < 0)
                return Answered(opened.error, 0, opened.reason);
            std::vector<char> answer = ReadFrom(opened.fd, request, payload, payloadSize);
            ::close(opened.fd);
            return answer;
        }
        case Op::Write:
            return WriteFor(request, payload, payloadSize);
        case Op::Close:
            if (const auto found = open_.find(request.handle); found != open_.end()) {
                ::close(found->second);
                open_.erase(found);
            }
            return {};
        }
        return Answered(EINVAL);
    }

private:
    int FdOf(std::uint32_t handle) const
    {
        const auto found = open_.find(handle);
        return found == open_.end() ? -1 : found->second;
    }

    std::vector<char> OpenFor(const Request& request)
    {
        if (open_.size() >= kMaxOpen)
            return Answered(EMFILE, 0, "The memory gate has too many processes open.");
        Opened opened = OpenChecked(request.pid, request.writable != 0);
        if (opened.fd < 0)
            return Answered(opened.error, 0, opened.reason);
        const std::uint32_t handle = ++lastHandle_ == 0 ? ++lastHandle_ : lastHandle_;
        open_[handle] = opened.fd;
        return Answered(0, handle);
    }

    static std::vector<char> ReadFrom(int fd, const Request& request, const char* payload, std::size_t payloadSize)
    {
        if (fd < 0)
            return Answered(EBADF);
        if (request.count > kMaxRanges || payloadSize != request.count * sizeof(Range))
            return Answered(EINVAL);
        std::vector<Range> ranges(request.count);
        if (payloadSize > 0)
            std::memcpy(ranges.data(), payload, payloadSize);
        std::size_t total = 0;
        for (const Range& range : ranges)
            total += range.size;
        if (total > kMaxTransfer)
            return Answered(EINVAL);
        std::vector<char> answer = Answered(0, request.handle);
        const std::size_t statusAt = answer.size();
        answer.resize(statusAt + ranges.size() + total);
        char* data = answer.data() + statusAt + ranges.size();
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const Range& range = ranges[i];
            const bool fits = range.address <= static_cast<std::uint64_t>(INT64_MAX);
            const ssize_t moved = fits ? ::pread(fd, data, range.size, static_cast<off_t>(range.address)) : -1;
            answer[statusAt + i] = moved >= 0 && static_cast<std::size_t>(moved) == range.size ? 1 : 0;
            data += range.size;
        }
        return answer;
    }

    std::vector<char> WriteFor(const Request& request, const char* payload, std::size_t payloadSize)
    {
        const int fd = FdOf(request.handle);
        if (fd < 0)
            return Answered(EBADF);
        if (payloadSize != request.count || payloadSize > kMaxTransfer
            || request.address > static_cast<std::uint64_t>(INT64_MAX))
            return Answered(EINVAL);
        const ssize_t moved = ::pwrite(fd, payload, payloadSize, static_cast<off_t>(request.address));
        if (moved < 0)
            return Answered(errno);
        return Answered(static_cast<std::size_t>(moved) == payloadSize ? 0 : EIO, request.handle);
    }

    std::map<std::uint32_t, int> open_;
    std::uint32_t lastHandle_ = 0;
};

} // namespace
} // namespace memory_gate

int main()
{
    using namespace memory_gate;
    // Ends with the program that started it, whatever way that one goes; the
    // end of the socket says the same once the parent's end is closed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1;
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(kGateDescriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
        return 2;

    Gate gate;
    std::vector<char> packet(kMaxPacket);
    for (;;) {
        const ssize_t got = ::recv(kGateDescriptor, packet.data(), packet.size(), MSG_TRUNC);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 3;
        }
        const std::size_t size = static_cast<std::size_t>(got);
        const std::vector<char> answer
            = size > packet.size() ? Answered(EMSGSIZE) : gate.Serve(packet.data(), size);
        if (!answer.empty() && ::send(kGateDescriptor, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
            return 3;
    }
}
