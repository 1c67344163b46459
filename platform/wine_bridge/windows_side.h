#pragma once

// Small helpers for the Windows programs of the suite that run under Wine (the
// bridge and the Windows stand-ins of the tests). Compiled with mingw-w64 only.

#include <windows.h>

#include <optional>
#include <string>

namespace winside {

// The bytes written as text by the Linux side: "x" and two hex digits per
// byte. The leading "x" keeps an empty value from being an empty argument,
// which would not survive the trip through Wine's command line.
inline std::optional<std::string> FromHex(const char* text)
{
    if (text == nullptr || text[0] != 'x') {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (const char* p = text + 1; *p != '\0'; p += 2) {
        const int high = digit(p[0]);
        const int low = p[1] == '\0' ? -1 : digit(p[1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// Text in the ANSI code page as UTF-16, the conversion the "A" functions make.
inline std::wstring WideFromAnsi(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// A Linux path ("/tmp/a b/x.exe", bytes as the file system holds them) as the
// Windows path Wine maps it to; any other text is taken as a Windows path.
inline std::wstring WindowsPathOf(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        using ToDos = LPWSTR(CDECL*)(LPCSTR);
        const auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        if (toDos != nullptr) {
            if (LPWSTR dos = toDos(path.c_str())) {
                std::wstring result(dos);
                HeapFree(GetProcessHeap(), 0, dos);
                return result;
            }
        }
    }
    return WideFromAnsi(path);
}

// A Windows path as the Linux path Wine maps it to; empty when there is none.
inline std::string UnixPathOf(const std::wstring& path)
{
    using ToUnix = LPSTR(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) {
        return {};
    }
    LPSTR unix = toUnix(path.c_str());
    if (unix == nullptr) {
        return {};
    }
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

} // namespace winside
