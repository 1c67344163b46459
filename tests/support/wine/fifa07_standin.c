/* Plays the game as Wine runs it, for the tests: a Windows program whose
 * image covers the game's memory at the game's own addresses (a zeroed array
 * in an image at the fixed base 0x400000), with a window of the game's class
 * and title. Built as "Fifa07.exe", so Wine shows its window with the class
 * "fifa07.exe".
 *
 * Prints "ready 0 0" once the window is shown, then answers the commands of
 * the native stand-in (tests/support/game/standin_commands.h), one a line on
 * standard input: set int|float|text ADDR VALUE [...], get int|float|text
 * ADDR, iconify, restore, exit. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TEXT_WIDTH 50
/* Set and get may touch only the half-open span from MEMORY_BEGIN up to MEMORY_END; main refuses
   to start when g_memory does not cover it. */
#define MEMORY_BEGIN 0x0091A000u
#define MEMORY_END 0x00A91000u
/* A message private to this program, by which the reader thread hands window commands to the
   thread that owns the window. */
#define WM_STANDIN_COMMAND (WM_APP + 1)

enum { COMMAND_ICONIFY = 1, COMMAND_RESTORE, COMMAND_EXIT };

/* Zeroed, so it costs nothing in the file; large enough to reach past the
 * game's last address from wherever the linker puts it. */
static unsigned char g_memory[12 * 1024 * 1024];

static HWND g_window;
static HANDLE g_output;

/* The whole span must fit: an address of MEMORY_END - 4 with width 4 passes, MEMORY_END - 3 fails. */
static int Inside(uintptr_t address, size_t width)
{
    return address >= MEMORY_BEGIN && address + width <= MEMORY_END;
}

/* The buffer holds "ok " plus 100 hex digits and LF; the text and its LF go out in one WriteFile. */
static void Answer(const char* text)
{
    DWORD written = 0;
    char line[2 * TEXT_WIDTH + 64];
    int length = snprintf(line, sizeof line, "%s\n", text);
    WriteFile(g_output, line, (DWORD)length, &written, NULL);
}

static int ParseAddress(const char* text, uintptr_t* address)
{
    char* end = NULL;
    /* Base 0 takes decimal, 0x-prefixed hex or 0-prefixed octal; any trailing character, or no
       digits at all, is rejected. */
    unsigned long long value = strtoull(text, &end, 0);
    if (end == text || *end != '\0') {
        return 0;
    }
    *address = (uintptr_t)value;
    return 1;
}

/* The bytes one form/value pair stands for; their count, or -1. */
static int Encode(const char* form, const char* value, unsigned char* bytes)
{
    char* end = NULL;
    if (strcmp(form, "int") == 0) {
        long long number = strtoll(value, &end, 0);
        int32_t narrow = (int32_t)number;
        /* The range test uses the 64-bit value, so 2147483648 is refused rather than stored as its
           narrowed form. */
        if (end == value || *end != '\0' || number < INT32_MIN || number > INT32_MAX) {
            return -1;
        }
        memcpy(bytes, &narrow, 4);
        return 4;
    }
    if (strcmp(form, "float") == 0) {
        float number = strtof(value, &end);
        if (end == value || *end != '\0') {
            return -1;
        }
        memcpy(bytes, &number, 4);
        return 4;
    }
    if (strcmp(form, "text") == 0) {
        size_t length = strlen(value);
        size_t i;
        /* Two hex digits per byte, at most TEXT_WIDTH bytes; "4142" gives the two bytes 0x41 0x42,
           and only those are written, not the full width. */
        if (length % 2 != 0 || length / 2 > TEXT_WIDTH) {
            return -1;
        }
        for (i = 0; i < length; i += 2) {
            char pair[3] = { value[i], value[i + 1], '\0' };
            bytes[i / 2] = (unsigned char)strtoul(pair, &end, 16);
            if (end != pair + 2) {
                return -1;
            }
        }
        return (int)(length / 2);
    }
    return -1;
}

/* Every triple is parsed and checked before any byte is written, so one bad triple leaves memory
   untouched; the 65th triple is answered as an incomplete set. */
static void Set(char* rest)
{
    struct Write {
        uintptr_t address;
        unsigned char bytes[TEXT_WIDTH];
        int width;
    } writes[64];
    int count = 0;
    int i;
    char* form;
    while ((form = strtok(rest, " ")) != NULL) {
        char* address = strtok(NULL, " ");
        char* value = strtok(NULL, " ");
        /* Later strtok calls must get NULL to go on through the same line. */
        rest = NULL;
        if (address == NULL || value == NULL || count == 64) {
            Answer("error incomplete set");
            return;
        }
        if (!ParseAddress(address, &writes[count].address)) {
            Answer("error bad address");
            return;
        }
        writes[count].width = Encode(form, value, writes[count].bytes);
        if (writes[count].width < 0) {
            Answer("error bad value");
            return;
        }
        if (!Inside(writes[count].address, (size_t)writes[count].width)) {
            Answer("error outside the game's memory");
            return;
        }
        ++count;
    }
    if (count == 0) {
        Answer("error nothing to set");
        return;
    }
    for (i = 0; i < count; ++i) {
        memcpy((void*)writes[i].address, writes[i].bytes, (size_t)writes[i].width);
    }
    Answer("ok");
}

/* The span checked is TEXT_WIDTH bytes for text and 4 for anything else, so an unknown form far
   outside the range is answered as outside the memory before it is answered as unknown. */
static void Get(char* rest)
{
    char* form = strtok(rest, " ");
    char* addressText = strtok(NULL, " ");
    uintptr_t address = 0;
    char text[2 * TEXT_WIDTH + 8] = "ok ";
    if (form == NULL || addressText == NULL || !ParseAddress(addressText, &address)) {
        Answer("error usage: get int|float|text ADDR");
        return;
    }
    if (!Inside(address, strcmp(form, "text") == 0 ? TEXT_WIDTH : 4)) {
        Answer("error outside the game's memory");
        return;
    }
    if (strcmp(form, "int") == 0) {
        int32_t value;
        memcpy(&value, (const void*)address, 4);
        snprintf(text + 3, sizeof text - 3, "%d", (int)value);
    } else if (strcmp(form, "float") == 0) {
        float value;
        memcpy(&value, (const void*)address, 4);
        /* Nine significant digits are enough for any float to read back to the same value. */
        snprintf(text + 3, sizeof text - 3, "%.9g", (double)value);
    } else if (strcmp(form, "text") == 0) {
        int i;
        for (i = 0; i < TEXT_WIDTH; ++i) {
            /* Each call writes two digits and a NUL, which the next pair overwrites; the last NUL
               ends the answer. */
            snprintf(text + 3 + 2 * i, 3, "%02x", ((const unsigned char*)address)[i]);
        }
    } else {
        Answer("error unknown form");
        return;
    }
    Answer(text);
}

/* The first word is cut off in place; set and get need arguments, the rest ignore them. */
static void Run(char* line)
{
    char* rest = strchr(line, ' ');
    if (rest != NULL) {
        *rest++ = '\0';
    }
    if (strcmp(line, "set") == 0 && rest != NULL) {
        Set(rest);
    } else if (strcmp(line, "get") == 0 && rest != NULL) {
        Get(rest);
    } else if (strcmp(line, "iconify") == 0) {
        /* SendMessage blocks until the window thread has handled the command, so "ok" is written
           only after the window has changed. */
        SendMessageA(g_window, WM_STANDIN_COMMAND, COMMAND_ICONIFY, 0);
        Answer("ok");
    } else if (strcmp(line, "restore") == 0) {
        SendMessageA(g_window, WM_STANDIN_COMMAND, COMMAND_RESTORE, 0);
        Answer("ok");
    } else if (strcmp(line, "exit") == 0) {
        SendMessageA(g_window, WM_STANDIN_COMMAND, COMMAND_EXIT, 0);
        Answer("bye");
        /* The window is already destroyed when SendMessage returns; ExitProcess ends the process
           without waiting for the message loop. */
        ExitProcess(0);
    } else {
        Answer("error unknown command");
    }
}

/* Reads the commands; the input's end closes the game. */
static DWORD WINAPI ReadCommands(LPVOID unused)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char pending[8192];
    size_t length = 0;
    (void)unused;
    for (;;) {
        DWORD got = 0;
        char* end;
        /* One byte stays free for the NUL that strchr relies on. */
        if (!ReadFile(input, pending + length, (DWORD)(sizeof pending - 1 - length), &got, NULL) || got == 0) {
            break;
        }
        length += got;
        pending[length] = '\0';
        while ((end = strchr(pending, '\n')) != NULL) {
            *end = '\0';
            if (end > pending && end[-1] == '\r') {
                end[-1] = '\0';
            }
            Run(pending);
            /* The rest after the line moves to the front, its NUL with it; e.g. 20 bytes with a LF
               at index 9 leave 10. */
            length -= (size_t)(end + 1 - pending);
            memmove(pending, end + 1, length + 1);
        }
        /* A full buffer without any LF is thrown away whole. */
        if (length == sizeof pending - 1) {
            length = 0; /* a line longer than any command */
        }
    }
    ExitProcess(0);
    return 0;
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_STANDIN_COMMAND) {
        if (wParam == COMMAND_ICONIFY) {
            ShowWindow(window, SW_MINIMIZE);
        } else if (wParam == COMMAND_RESTORE) {
            ShowWindow(window, SW_RESTORE);
        } else if (wParam == COMMAND_EXIT) {
            /* Destroying the window leads to WM_DESTROY, which ends the loop in main. */
            DestroyWindow(window);
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int main(void)
{
    WNDCLASSA windowClass;
    MSG message;
    HANDLE reader;

    g_output = GetStdHandle(STD_OUTPUT_HANDLE);
    /* The game's addresses are written through directly, so they must land inside this array. */
    if ((uintptr_t)g_memory > MEMORY_BEGIN || (uintptr_t)(g_memory + sizeof g_memory) < MEMORY_END) {
        char text[128];
        snprintf(text, sizeof text, "error the image does not cover the game's memory (array at %p)", (void*)g_memory);
        Answer(text);
        return 3;
    }

    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "Fifa 07Class";
    if (!RegisterClassA(&windowClass)) {
        Answer("error cannot register the window class");
        return 2;
    }
    g_window = CreateWindowA("Fifa 07Class", "FIFA 07", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL,
        windowClass.hInstance, NULL);
    if (g_window == NULL) {
        Answer("error cannot create the window");
        return 2;
    }
    ShowWindow(g_window, SW_SHOWNORMAL);
    UpdateWindow(g_window);

    /* Printed before the reader starts; commands sent earlier wait in the pipe. */
    Answer("ready 0 0");
    reader = CreateThread(NULL, 0, ReadCommands, NULL, 0, NULL);
    if (reader == NULL) {
        return 2;
    }
    /* The window belongs to this thread, so its messages, the command messages included, are
       handled here. */
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
