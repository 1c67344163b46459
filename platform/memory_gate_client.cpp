#include "platform/memory_gate_client.h"

#include "platform/executable_path.h"
#include "platform/memory_gate/protocol.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::memory_gate_client {
namespace {

namespace gate = ::memory_gate;

// A gate that does not answer within this is taken for broken and ended.
constexpr int kAnswerSeconds = 5;

class Connection {
public:
    ~Connection() { Stop(); }

    // Sends the request (with its payload) and, unless it is a Close, waits for
    // the answer; starts the gate first when none runs. The answer is empty
    // when the gate could not be asked.
    std::vector<char> Ask(const gate::Request& request, std::span<const char> payload, std::uint64_t* generation)
    {
        std::lock_guard lock(mutex_);
        // Only an open may start a gate: a handle of a gate that ended is
        // nothing to a new one. A gate ends with the thread that started it,
        // so an open that finds it gone starts another once.
        const bool opens = request.op == gate::Op::Open || request.op == gate::Op::OpenRead;
        for (int attempt = 0; attempt < (opens ? 2 : 1); ++attempt) {
            if (socket_ < 0 && (!opens || !Start()))
                return {};
            if (generation != nullptr && !opens && *generation != generation_)
                return {};
            bool sent = false;
            std::vector<char> answer = Exchange(request, payload, sent);
            if (!answer.empty() || (sent && request.op == gate::Op::Close)) {
                if (generation != nullptr)
                    *generation = generation_;
                return answer;
            }
            if (sent)
                return {}; // asked, but no answer: not asked again
        }
        return {};
    }

private:
    // One request and its answer (none for Close); sent tells whether the
    // request went out. A gate that fails either way is ended.
    std::vector<char> Exchange(const gate::Request& request, std::span<const char> payload, bool& sent)
    {
        std::vector<char> packet(sizeof request + payload.size());
        std::memcpy(packet.data(), &request, sizeof request);
        if (!payload.empty())
            std::memcpy(packet.data() + sizeof request, payload.data(), payload.size());
        sent = ::send(socket_, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
        if (!sent) {
            Stop();
            return {};
        }
        if (request.op == gate::Op::Close)
            return {};
        std::vector<char> answer(sizeof(gate::Answer) + gate::kMaxRanges + gate::kMaxTransfer);
        ssize_t got = -1;
        do {
            got = ::recv(socket_, answer.data(), answer.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got < static_cast<ssize_t>(sizeof(gate::Answer))) {
            Stop();
            return {};
        }
        answer.resize(static_cast<std::size_t>(got));
        return answer;
    }

    bool Start()
    {
        const std::filesystem::path path = GatePath();
        if (path.empty())
            return false;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], gate::kGateDescriptor);
        // It has nothing to say: its answers go over the socket.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The gate is given no environment and no search path: the file
        // found here, nothing else.
        const std::string file = path.string();
        char* argv[] = { const_cast<char*>(file.c_str()), nullptr };
        char* envp[] = { nullptr };
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, file.c_str(), &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            return false;
        }
        timeval limit { kAnswerSeconds, 0 };
        ::setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        socket_ = pair[0];
        child_ = child;
        ++generation_;
        return true;
    }

    void Stop()
    {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        if (child_ > 0) {
            // The end of the socket ends it; one that hangs is ended here.
            int status = 0;
            if (::waitpid(child_, &status, WNOHANG) == 0) {
                ::kill(child_, SIGKILL);
                ::waitpid(child_, &status, 0);
            }
            child_ = -1;
        }
    }

    std::mutex mutex_;
    int socket_ = -1;
    pid_t child_ = -1;
    std::uint64_t generation_ = 0;
};

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

gate::Answer AnswerOf(const std::vector<char>& packet)
{
    gate::Answer answer {};
    std::memcpy(&answer, packet.data(), sizeof answer);
    answer.reason[sizeof answer.reason - 1] = '\0';
    return answer;
}

std::size_t TotalSize(std::span<const ReadRange> ranges)
{
    std::size_t total = 0;
    for (const ReadRange& range : ranges)
        total += range.out.size();
    return total;
}

// The request for the ranges, and the answer's bytes into them: false unless
// each was read whole. Empty when the gate could not be asked.
std::vector<char> AskForRanges(gate::Request request, std::span<const ReadRange> ranges, std::uint64_t* generation)
{
    std::vector<gate::Range> wire;
    wire.reserve(ranges.size());
    for (const ReadRange& range : ranges)
        wire.push_back({ range.address, static_cast<std::uint32_t>(range.out.size()), 0 });
    request.count = static_cast<std::uint32_t>(wire.size());
    return TheConnection().Ask(
        request, { reinterpret_cast<const char*>(wire.data()), wire.size() * sizeof(gate::Range) }, generation);
}

bool RangesFrom(const std::vector<char>& packet, std::span<const ReadRange> ranges)
{
    if (packet.size() != sizeof(gate::Answer) + ranges.size() + TotalSize(ranges) || AnswerOf(packet).error != 0)
        return false;
    const char* status = packet.data() + sizeof(gate::Answer);
    const char* data = status + ranges.size();
    bool all = true;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        std::memcpy(ranges[i].out.data(), data, ranges[i].out.size());
        data += ranges[i].out.size();
        all = all && status[i] == 1;
    }
    return all;
}

bool ReadBatch(Handle handle, std::span<const ReadRange> ranges)
{
    gate::Request request {};
    request.op = gate::Op::Read;
    request.handle = handle.id;
    std::uint64_t generation = handle.generation;
    return RangesFrom(AskForRanges(request, ranges, &generation), ranges);
}

bool FitsOneRequest(std::span<const ReadRange> ranges)
{
    return ranges.size() <= gate::kMaxRanges && TotalSize(ranges) <= gate::kMaxTransfer;
}

} // namespace

std::filesystem::path GatePath()
{
    const std::filesystem::path folder = ExecutableFolder();
    if (folder.empty())
        return {};
    for (const std::filesystem::path& candidate :
        { folder / gate::kGateFileName, folder.parent_path() / gate::kGateFileName }) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

OpenResult Open(int pid, bool writable)
{
    gate::Request request {};
    request.op = gate::Op::Open;
    request.pid = pid;
    request.writable = writable ? 1 : 0;
    std::uint64_t generation = 0;
    const std::vector<char> packet = TheConnection().Ask(request, {}, &generation);
    if (packet.empty())
        return { {}, ENOENT, {} };
    const gate::Answer answer = AnswerOf(packet);
    if (answer.error != 0)
        return { {}, answer.error, answer.reason };
    return { { generation, answer.handle }, 0, {} };
}

bool Read(Handle handle, std::span<const ReadRange> ranges)
{
    // As many ranges a request as fit in one.
    while (!ranges.empty()) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        while (count < ranges.size() && count < gate::kMaxRanges
            && bytes + ranges[count].out.size() <= gate::kMaxTransfer) {
            bytes += ranges[count].out.size();
            ++count;
        }
        if (count == 0) {
            // One range larger than a request moves: in pieces.
            const ReadRange& big = ranges.front();
            for (std::size_t at = 0; at < big.out.size(); at += gate::kMaxTransfer) {
                const ReadRange piece { big.address + at, big.out.subspan(at, std::min(gate::kMaxTransfer, big.out.size() - at)) };
                if (!ReadBatch(handle, { &piece, 1 }))
                    return false;
            }
            count = 1;
        } else if (!ReadBatch(handle, ranges.first(count))) {
            return false;
        }
        ranges = ranges.subspan(count);
    }
    return true;
}

OpenReadResult OpenRead(int pid, bool writable, std::span<const ReadRange> ranges)
{
    if (!FitsOneRequest(ranges)) {
        const OpenResult opened = Open(pid, writable);
        if (opened.error != 0)
            return { opened.error, opened.reason, false };
        const bool read = Read(opened.handle, ranges);
        Close(opened.handle);
        return { 0, {}, read };
    }
    gate::Request request {};
    request.op = gate::Op::OpenRead;
    request.pid = pid;
    request.writable = writable ? 1 : 0;
    std::uint64_t generation = 0;
    const std::vector<char> packet = AskForRanges(request, ranges, &generation);
    if (packet.empty())
        return { ENOENT, {}, false };
    const gate::Answer answer = AnswerOf(packet);
    if (answer.error != 0)
        return { answer.error, answer.reason, false };
    return { 0, {}, RangesFrom(packet, ranges) };
}

bool Write(Handle handle, std::uint64_t address, std::span<const std::byte> data)
{
    for (std::size_t at = 0; at < data.size() || (at == 0 && data.empty()); at += gate::kMaxTransfer) {
        const std::span<const std::byte> piece = data.subspan(at, std::min(gate::kMaxTransfer, data.size() - at));
        gate::Request request {};
        request.op = gate::Op::Write;
        request.handle = handle.id;
        request.address = address + at;
        request.count = static_cast<std::uint32_t>(piece.size());
        std::uint64_t generation = handle.generation;
        const std::vector<char> packet = TheConnection().Ask(
            request, { reinterpret_cast<const char*>(piece.data()), piece.size() }, &generation);
        if (packet.empty() || AnswerOf(packet).error != 0)
            return false;
        if (data.empty())
            break;
    }
    return true;
}

void Close(Handle handle)
{
    gate::Request request {};
    request.op = gate::Op::Close;
    request.handle = handle.id;
    std::uint64_t generation = handle.generation;
    TheConnection().Ask(request, {}, &generation);
}

} // namespace platform::memory_gate_client
