// A Windows program for the tests that writes what it was started with: its
// process id, its current folder (as the Linux path Wine maps it to) and its
// command line exactly as GetCommandLineA() gives it.
//
// The file is named by the environment variable HARBINET_ECHO_FILE (a Linux
// path), since the command line itself is what is looked at. Content: the
// process id, LF, the current folder, LF, then the command line bytes to the
// end of the file. It is written under another name and then renamed, so a
// reader never sees half of it.
#include "platform/wine_bridge/windows_side.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main()
{
    const char* target = std::getenv("HARBINET_ECHO_FILE");
    if (target == nullptr || *target == '\0') {
        return 1;
    }
    wchar_t folder[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    const char* commandLine = GetCommandLineA();

    const std::wstring finalPath = winside::WindowsPathOf(target);
    const std::wstring partPath = finalPath + L".part";
    FILE* file = _wfopen(partPath.c_str(), L"wb");
    if (file == nullptr) {
        return 2;
    }
    std::fprintf(
        file, "%lu\n%s\n", static_cast<unsigned long>(GetCurrentProcessId()), winside::UnixPathOf(folder).c_str());
    std::fwrite(commandLine, 1, std::strlen(commandLine), file);
    std::fclose(file);
    return MoveFileExW(partPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
