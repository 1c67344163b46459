// A DDE server under Wine for the tests: registers the service and topic of
// its command line, prints "ready" once it answers, and appends every poke it
// receives to the record file, byte for byte.
//
//   dde_server_standin.exe <service> <topic> <record file> [refuse]
//
// Record of one poke: item, TAB, clipboard format number, TAB, data size, LF,
// the data exactly as received, LF. With "refuse" every poke is recorded and
// then answered as not processed.
#include "platform/wine_bridge/windows_side.h"

#include <ddeml.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD g_instance = 0;
HSZ g_topic = nullptr;
std::wstring g_recordFile;
bool g_refuse = false;

void Record(HSZ item, UINT format, HDDEDATA data)
{
    char itemName[256] = {};
    DdeQueryStringA(g_instance, item, itemName, sizeof itemName, CP_WINANSI);
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::vector<char> bytes(size);
    if (size > 0) {
        DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
    }
    FILE* file = _wfopen(g_recordFile.c_str(), L"ab");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "%s\t%u\t%lu\n", itemName, format, static_cast<unsigned long>(size));
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(hsz1, g_topic) == 0));
    case XTYP_POKE:
        Record(hsz2, format, data);
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(g_refuse ? DDE_FNOTPROCESSED : DDE_FACK));
    default:
        return nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: dde_server_standin <service> <topic> <record file> [refuse]\n");
        return 1;
    }
    g_recordFile = winside::WindowsPathOf(argv[3]);
    g_refuse = argc > 4 && std::strcmp(argv[4], "refuse") == 0;
    if (DdeInitializeA(&g_instance, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0)
        != DMLERR_NO_ERROR) {
        return 2;
    }
    HSZ service = DdeCreateStringHandleA(g_instance, argv[1], CP_WINANSI);
    g_topic = DdeCreateStringHandleA(g_instance, argv[2], CP_WINANSI);
    if (DdeNameService(g_instance, service, nullptr, DNS_REGISTER) == nullptr) {
        return 3;
    }
    // Connections are answered from the message loop below; one that comes
    // in before the loop runs waits for it.
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DdeUninitialize(g_instance);
    return 0;
}
