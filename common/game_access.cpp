/*
 * Finds the game's window and moves 4-byte values and 50-byte texts between this program and the
 * game's memory through the platform's process handles, taking the process id from the window on
 * every call. Reads go through ReadBytes with one ReadOnce request each, ReadGameValues sends one
 * ReadOnce request per process it finds among its values, and the write opens the process with all
 * rights through WithGameProcess. Every refused open is passed to TellRefusal, which shares a
 * mutex-guarded flag and notice with SetAccessRefusedNotice, so only the first refusal in a run is
 * reported.
 */
#include "common/game_access.h"

#include "common/game_memory_map.h"
#include "common/window_classes.h"
#include "platform/executable_path.h"
#include "platform/memory_gate_client.h"
#include "platform/process_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

namespace common {
namespace {

using platform::ProcessAccess;

// Guards the told flag and the notice together, so that a notice set on one thread and a refusal
// on another do not race, and two refusals at once still produce one text.
std::mutex g_noticeMutex;
bool g_refusalTold = false;
AccessRefusedNotice g_notice;

// None when the file cannot be opened, as on a kernel without Yama, or when its content is not a
// number.
std::optional<long> PtraceScope()
{
    std::ifstream in("/proc/sys/kernel/yama/ptrace_scope");
    long scope = 0;
    if (in >> scope) {
        return scope;
    }
    return std::nullopt;
}

// Where the install puts the memory gate: the suite's top folder, above the
// tool's own.
std::string ExpectedGatePath()
{
    const std::filesystem::path folder = platform::ExecutableFolder();
    // The gate sits one level above the tool's folder: for a tool in /opt/suite/tool the path is
    // /opt/suite/MemoryGate.
    return folder.empty() ? std::string("<install folder>/MemoryGate") : (folder.parent_path() / "MemoryGate").string();
}

// Picks one reason, in this order: the gate's own reason, then a game owned by another user, then
// the kernel's tracing rule with how to install or fix the gate.
std::string RefusalText(int pid, int error, const std::string& gateReason)
{
    std::string text
        = "Cannot open the memory of the game (process " + std::to_string(pid) + "): " + std::strerror(error) + ". ";
    struct stat owner { };
    const std::optional<long> scope = PtraceScope();
    if (!gateReason.empty()) {
        text += gateReason;
    } else if (::stat(("/proc/" + std::to_string(pid)).c_str(), &owner) == 0 && owner.st_uid != ::geteuid()) {
        text += "The game runs as another user; run this program as the game's user.";
    } else {
        // A scope of 0, or none read, falls back to the general text about the tracing right.
        if (scope && *scope > 0) {
            text += "The kernel (kernel.yama.ptrace_scope = " + std::to_string(*scope)
                + ") lets a program read the memory of another only when it started it or holds the right "
                  "CAP_SYS_PTRACE. ";
        } else {
            text += "Reading the memory of another program needs the right CAP_SYS_PTRACE here. ";
        }
        const std::filesystem::path gate = platform::memory_gate_client::GatePath();
        // An empty path means the gate client found no gate installed, so the text gives the
        // install commands.
        if (gate.empty()) {
            text += "The suite's memory gate holds it, and this program found none. Install it once, as root "
                    "(scripts/start.sh does this): install -o root -g root -m 0755 MemoryGate \""
                + ExpectedGatePath() + "\" and setcap cap_sys_ptrace=ep on that file.";
        } else {
            text += "The suite's memory gate \"" + gate.string()
                + "\" holds it, and gave no answer; as root: setcap cap_sys_ptrace=ep \"" + gate.string() + "\".";
        }
    }
    return text + " Nothing is read from or written to the game until then.";
}

// Says once per run that the system refused to open the game's process.
void TellRefusal(int pid, int error, const std::string& gateReason)
{
    // Only permission errors are reported; any other error, such as a process that has already
    // gone, fails without a word and does not use up the one notice.
    if (error != EACCES && error != EPERM) {
        return;
    }
    std::lock_guard lock(g_noticeMutex);
    if (g_refusalTold) {
        return;
    }
    // The flag is set under the lock before the text is built, so later refusals return at the
    // check above even while this one is being reported.
    g_refusalTold = true;
    const std::string text = RefusalText(pid, error, gateReason);
    if (g_notice) {
        g_notice(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

// One access: the owner's process id from the window (never one kept from an
// earlier access), the process opened with the given rights, one transfer,
// and the handle closed again whatever the transfer gave.
template <typename Transfer> bool WithGameProcess(GameWindow window, ProcessAccess access, Transfer&& transfer)
{
    // Window 0 means no window was found.
    if (window == 0) {
        return false;
    }
    const std::optional<int> pid = platform::WindowProcessId(window);
    if (!pid) {
        return false;
    }
    int error = 0;
    std::string gateReason;
    // Open fills in the error number and the gate's reason through the pointers when it fails.
    const std::optional<platform::ProcessHandle> process
        = platform::ProcessHandle::Open(*pid, access, &error, &gateReason);
    if (!process) {
        TellRefusal(*pid, error, gateReason);
        return false;
    }
    // The transfer's own result becomes the result of the access.
    return transfer(*process);
}

ProcessAccess ReadAccess(GameUser user)
{
    // The recorder reads with all rights and the patchers with read rights only, as GameUser
    // states.
    return user == GameUser::Recorder ? ProcessAccess::AllAccess : ProcessAccess::VmRead;
}

// Reads N bytes at the address in one ReadOnce request; the process id comes from the window each
// time.
template <std::size_t N>
std::optional<std::array<std::byte, N>> ReadBytes(GameWindow window, std::uint32_t address, GameUser user)
{
    if (window == 0) {
        return std::nullopt;
    }
    const std::optional<int> pid = platform::WindowProcessId(window);
    if (!pid) {
        return std::nullopt;
    }
    // Opened, read and closed at once: through the memory gate one request.
    std::array<std::byte, N> bytes {};
    // The range points into the local array, so ReadOnce copies the game's bytes straight into it.
    const platform::ProcessHandle::Range range { address, bytes };
    const platform::ProcessHandle::ReadOnceResult result
        = platform::ProcessHandle::ReadOnce(*pid, ReadAccess(user), { &range, 1 });
    // A refused open is reported; an open that succeeds but a read that fails (checked next) gives
    // no value without any notice.
    if (!result.opened) {
        TellRefusal(*pid, result.error, result.refusal);
        return std::nullopt;
    }
    if (!result.read) {
        return std::nullopt;
    }
    return bytes;
}

// Values in the game's memory are little-endian, as on this machine.
static_assert(std::endian::native == std::endian::little);

} // namespace

void SetAccessRefusedNotice(AccessRefusedNotice notice)
{
    std::lock_guard lock(g_noticeMutex);
    g_notice = std::move(notice);
}

std::optional<GameWindow> FindGameWindow(std::string_view windowClass)
{
    return FindWindowOfClass(windowClass, kGameWindowTitle);
}

std::optional<std::int32_t> ReadGameInt(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<4>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    // The bytes come out in the game's order, and the static_assert above ensures that this
    // matches how bit_cast reads them.
    return std::bit_cast<std::int32_t>(*bytes);
}

std::optional<float> ReadGameFloat(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<4>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    return std::bit_cast<float>(*bytes);
}

std::optional<std::string> ReadGameText(GameWindow window, std::uint32_t address, GameUser user)
{
    auto bytes = ReadBytes<game_memory::kTextWidth>(window, address, user);
    if (!bytes) {
        return std::nullopt;
    }
    const char* text = reinterpret_cast<const char*>(bytes->data());
    // Example: the bytes "Arsenal", a zero byte and then anything give "Arsenal"; with no zero
    // byte, all 50 bytes are returned.
    return std::string(text, std::find(text, text + bytes->size(), '\0'));
}

void ReadGameValues(std::span<GameValue> values, GameUser user)
{
    // Each process id is looked up once at the start, so every value of one process falls into the
    // same group below.
    std::vector<std::optional<int>> pids;
    pids.reserve(values.size());
    for (GameValue& value : values) {
        value.read = false;
        // The read flag is cleared first, so a value with no window, or whose window has no
        // process, stays unread.
        pids.push_back(value.window == 0 ? std::nullopt : platform::WindowProcessId(value.window));
    }
    std::vector<bool> done(values.size(), false);
    // Example: process ids [7, none, 9, 7] give one request for indexes 0 and 3, skip index 1, and
    // send a second request for index 2 alone.
    for (std::size_t first = 0; first < values.size(); ++first) {
        if (done[first] || !pids[first]) {
            continue;
        }
        const int pid = *pids[first];
        std::vector<std::size_t> members;
        std::vector<platform::ProcessHandle::Range> ranges;
        // The scan starts at first because every earlier index is already done or has no process
        // id.
        for (std::size_t i = first; i < values.size(); ++i) {
            if (!done[i] && pids[i] == pid) {
                done[i] = true;
                members.push_back(i);
                // Each range refers to the value's own bytes, so the read fills the caller's
                // values directly.
                ranges.push_back({ values[i].address, values[i].bytes });
            }
        }
        const platform::ProcessHandle::ReadOnceResult result
            = platform::ProcessHandle::ReadOnce(pid, ReadAccess(user), ranges);
        // A refusal is reported, but the loop goes on with the values of other processes.
        if (!result.opened) {
            TellRefusal(pid, result.error, result.refusal);
        }
        for (const std::size_t i : members) {
            // Every member of the group gets the same outcome: all read or none.
            values[i].read = result.read;
        }
    }
}

bool WriteGameInt(GameWindow window, std::int32_t value, std::uint32_t address)
{
    // The int is turned into its 4 bytes in memory order, which is the order the game's memory
    // uses.
    const auto bytes = std::bit_cast<std::array<std::byte, 4>>(value);
    // The lambda runs inside WithGameProcess before it returns, so capturing bytes by reference is
    // enough.
    return WithGameProcess(window, ProcessAccess::AllAccess,
        [&](const platform::ProcessHandle& process) { return process.Write(address, bytes); });
}

} // namespace common
