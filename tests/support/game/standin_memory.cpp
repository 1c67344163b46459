/*
 * Maps the two fixed address ranges from the header and checks addresses against them.
 * MapGameMemory must succeed before anything writes through those addresses, and Inside tells
 * whether an access of a given width falls wholly within one range.
 */
#include "standin_memory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace standin {

std::string MapGameMemory()
{
    for (const Range& range : { kSettingsRange, kMatchRange }) {
        void* wanted = reinterpret_cast<void*>(range.begin);
        // MAP_FIXED_NOREPLACE makes the kernel fail rather than replace a mapping already at the
        // wanted address.
        void* got = ::mmap(wanted, range.end - range.begin, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (got != wanted) {
            char text[160];
            std::snprintf(text, sizeof text, "cannot map the game's memory at 0x%llx: %s",
                static_cast<unsigned long long>(range.begin),
                got == MAP_FAILED ? std::strerror(errno) : "placed elsewhere");
            if (got != MAP_FAILED) {
                ::munmap(got, range.end - range.begin);
            }
            return text;
        }
    }
    return {};
}

bool Inside(std::uint64_t address, std::size_t width)
{
    for (const Range& range : { kSettingsRange, kMatchRange }) {
        // Comparing width against end minus address avoids the overflow that address plus width
        // could give: 0x91AFFC with width 4 fits exactly, and width 5 does not.
        if (address >= range.begin && address <= range.end && width <= range.end - address) {
            return true;
        }
    }
    return false;
}

} // namespace standin
