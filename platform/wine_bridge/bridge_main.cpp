// The Wine bridge: the suite's programs are Linux programs, but two things
// they do exist only among the Windows programs of one Wine prefix. Run by
// `wine` with the values written as hex text (see windows_side.h), so that no
// byte of them is changed on the way in:
//
//   WineBridge.exe poke <service> <topic> <item> <text>
//       DDE poke of text (CF_TEXT, with its terminating zero) to the item.
//   WineBridge.exe start <program> <command line>
//       Starts program (a Linux or Windows path) with exactly that command
//       line text; prints the new process's id and does not wait for it.
//   WineBridge.exe spawn <program> <argv[0]> <further arguments>
//       The same with the command line that the run-time library's spawn
//       writes on Windows: argv[0] (a Linux path as its Windows path, short
//       when it names a file or folder), then the further arguments, each
//       already written with the blank before it.
//
// The exit status tells the outcome (BridgeStatus below).
#include "platform/wine_bridge/windows_side.h"

#include <ddeml.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Kept in step with the client (platform/wine_bridge.cpp). The failures
// start at 10: Wine ends a program it could not run with small statuses of
// its own (1 when its server refused the connection), and the client must
// tell those from the bridge's answers.
enum BridgeStatus {
    kDone = 0,
    kUsage = 10,
    kNoConversation = 11, // no server answers the service and topic
    kRefused = 12, // the server did not acknowledge the poke in time
    kStartFailed = 13,
    kDdeUnavailable = 14,
    kSessionEnding = 15, // Wine's server is shutting down: nothing was started
};

// Long enough for a busy IRC client; a poke is a single short message.
constexpr DWORD kPokeTimeoutMs = 5000;

HDDEDATA CALLBACK IgnoreCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return nullptr;
}

int Poke(const std::string& service, const std::string& topic, const std::string& item, const std::string& text)
{
    DWORD instance = 0;
    if (DdeInitializeA(&instance, IgnoreCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        return kDdeUnavailable;
    }
    HSZ serviceName = DdeCreateStringHandleA(instance, service.c_str(), CP_WINANSI);
    HSZ topicName = DdeCreateStringHandleA(instance, topic.c_str(), CP_WINANSI);
    HSZ itemName = DdeCreateStringHandleA(instance, item.c_str(), CP_WINANSI);
    int status = kNoConversation;
    if (HCONV conversation = DdeConnect(instance, serviceName, topicName, nullptr)) {
        std::string data = text;
        data.push_back('\0'); // plain text goes with its terminating zero
        DWORD answer = 0;
        HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
            conversation, itemName, CF_TEXT, XTYP_POKE, kPokeTimeoutMs, &answer);
        status = done != nullptr && (answer & DDE_FACK) != 0 ? kDone : kRefused;
        DdeDisconnect(conversation);
    }
    DdeFreeStringHandle(instance, itemName);
    DdeFreeStringHandle(instance, topicName);
    DdeFreeStringHandle(instance, serviceName);
    DdeUninitialize(instance);
    return status;
}

int Launch(const std::string& program, std::wstring commandLine)
{
    const std::wstring application = winside::WindowsPathOf(program);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    // No standard handles, as for a program started from a windowed one:
    // ours are the client's pipe, which is closed once we have reported.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
            &started)) {
        // The prefix's last program ended just before we joined its
        // server, which then refuses every new process while it shuts down.
        return GetLastError() == ERROR_SHUTDOWN_IN_PROGRESS ? kSessionEnding : kStartFailed;
    }
    std::printf("%lu\n", static_cast<unsigned long>(started.dwProcessId));
    std::fflush(stdout);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return kDone;
}

int Start(const std::string& program, const std::string& commandLine)
{
    // The "A" conversion of the text, as CreateProcessA makes it; the W call
    // lets the program's path hold characters outside the ANSI code page.
    return Launch(program, winside::WideFromAnsi(commandLine));
}

// The command line the run-time library's spawn writes: argv[0] in the
// short (8.3) form of its path when a file or folder of that name exists,
// else unchanged, then the further arguments as they come (each after one
// blank). A Linux path as argv[0] is first the Windows path Wine maps it to.
int Spawn(const std::string& program, const std::string& argv0, const std::string& arguments)
{
    std::wstring name = argv0.empty() ? std::wstring() : winside::WindowsPathOf(argv0);
    if (!name.empty() && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const DWORD size = GetShortPathNameW(name.c_str(), nullptr, 0);
        std::wstring shortName(size, L'\0');
        const DWORD got = size == 0 ? 0 : GetShortPathNameW(name.c_str(), shortName.data(), size);
        if (got > 0 && got < size) {
            shortName.resize(got);
            name = shortName;
        }
    }
    return Launch(program, name + winside::WideFromAnsi(arguments));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "poke") == 0) {
        const auto service = winside::FromHex(argv[2]);
        const auto topic = winside::FromHex(argv[3]);
        const auto item = winside::FromHex(argv[4]);
        const auto text = winside::FromHex(argv[5]);
        if (service && topic && item && text) {
            return Poke(*service, *topic, *item, *text);
        }
    } else if (argc == 5 && std::strcmp(argv[1], "spawn") == 0) {
        const auto program = winside::FromHex(argv[2]);
        const auto argv0 = winside::FromHex(argv[3]);
        const auto arguments = winside::FromHex(argv[4]);
        if (program && argv0 && arguments) {
            return Spawn(*program, *argv0, *arguments);
        }
    } else if (argc == 4 && std::strcmp(argv[1], "start") == 0) {
        const auto program = winside::FromHex(argv[2]);
        const auto commandLine = winside::FromHex(argv[3]);
        if (program && commandLine) {
            return Start(*program, *commandLine);
        }
    }
    std::fprintf(stderr,
        "usage: WineBridge.exe poke <service> <topic> <item> <text>\n"
        "       WineBridge.exe start <program> <command line>\n"
        "       WineBridge.exe spawn <program> <argv[0]> <further arguments>\n"
        "(every value as x followed by two hex digits per byte)\n");
    return kUsage;
}
