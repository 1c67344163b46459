/* Preloaded into a tool under test (never into the memory gate, which is
 * given no environment): refuses the tool's own open of another process's
 * memory file, /proc/PID/mem, with EACCES, as a system refuses it where only
 * a tracer may open it (kernel.yama.ptrace_scope 1 or more). Everything else
 * goes to the C library as asked. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

/* Matches only "/proc/" followed by one or more digits and then exactly "/mem". /proc/self/mem,
   /proc/ with no digits, /proc/12/mem/x and relative paths all pass through unrefused. */
static int IsOthersMemory(const char* path)
{
    static const char prefix[] = "/proc/";
    if (path == NULL || strncmp(path, prefix, sizeof prefix - 1) != 0)
        return 0;
    /* sizeof prefix counts the closing zero byte, so subtracting one gives the six characters of
       "/proc/". */
    const char* at = path + sizeof prefix - 1;
    const char* digits = at;
    while (*at >= '0' && *at <= '9')
        ++at;
    if (at == digits || strcmp(at, "/mem") != 0)
        return 0;
    return 1;
}

/* open takes a third argument only when the flags can create a file, so the mode is taken from the
   variadic list only then, and is zero otherwise. O_TMPFILE is tested as a whole mask because it
   includes the O_DIRECTORY bit, which on its own must not count. */
static mode_t ModeOf(int flags, va_list* rest)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(*rest, int) : 0;
}

/* Returns from the open at once, refused, when the path is another's memory. */
#define REFUSE_OTHERS_MEMORY(path)                                                                                    \
    do {                                                                                                               \
        if (IsOthersMemory(path)) {                                                                                    \
            errno = EACCES;                                                                                            \
            return -1;                                                                                                 \
        }                                                                                                              \
    } while (0)

/* Each wrapper reads the mode first, then refuses another process's memory file. Otherwise it
   looks up the next definition of the same name with dlsym(RTLD_NEXT), normally the C library's,
   and passes path, flags and mode on unchanged. */
#define REFUSING_OPEN(name)                                                                                           \
    int name(const char* path, int flags, ...)                                                                         \
    {                                                                                                                  \
        va_list rest;                                                                                                  \
        va_start(rest, flags);                                                                                         \
        const mode_t mode = ModeOf(flags, &rest);                                                                      \
        va_end(rest);                                                                                                  \
        REFUSE_OTHERS_MEMORY(path);                                                                                    \
        int (*next)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name);                  \
        return next(path, flags, mode);                                                                                \
    }

/* The same for the forms relative to a folder descriptor. The path is checked only as given, so a
   relative path under a descriptor for /proc is not matched. */
#define REFUSING_OPENAT(name)                                                                                         \
    int name(int folder, const char* path, int flags, ...)                                                             \
    {                                                                                                                  \
        va_list rest;                                                                                                  \
        va_start(rest, flags);                                                                                         \
        const mode_t mode = ModeOf(flags, &rest);                                                                      \
        va_end(rest);                                                                                                  \
        REFUSE_OTHERS_MEMORY(path);                                                                                    \
        int (*next)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, #name);        \
        return next(folder, path, flags, mode);                                                                        \
    }

/* Because a preloaded library defines these four names, the tool's calls to them land here before
   they reach the C library. */
REFUSING_OPEN(open)
REFUSING_OPEN(open64)
REFUSING_OPENAT(openat)
REFUSING_OPENAT(openat64)

/* The C library's checked forms, which fortified callers use. */
#define REFUSING_CHECKED_OPEN(name)                                                                                   \
    int name(const char* path, int flags)                                                                              \
    {                                                                                                                  \
        REFUSE_OTHERS_MEMORY(path);                                                                                    \
        int (*next)(const char*, int) = (int (*)(const char*, int))dlsym(RTLD_NEXT, #name);                            \
        return next(path, flags);                                                                                      \
    }

REFUSING_CHECKED_OPEN(__open_2)
REFUSING_CHECKED_OPEN(__open64_2)
