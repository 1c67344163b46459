// Opens the memory of a process for reading and writing with the memory
// gate's own check, holding still between the check and the open until told
// to go on:
//   gate_check_probe PID
// Says "checked" once the check has passed and waits for a line on standard
// input; then says "opened" when it got the memory, or "refused ERRNO
// REASON". Run it as the gate runs: as a user, holding the right to trace.
#include "platform/memory_gate/target_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: gate_check_probe PID\n", stderr);
        return 2;
    }
    const memory_gate::Opened opened = memory_gate::OpenChecked(std::atoi(argv[1]), true, [] {
        std::puts("checked");
        std::fflush(stdout);
        char byte = 0;
        while (::read(0, &byte, 1) == 1 && byte != '\n') {
        }
    });
    if (opened.fd >= 0) {
        std::puts("opened");
        ::close(opened.fd);
    } else {
        std::printf("refused %d %s\n", opened.error, opened.reason.c_str());
    }
    return 0;
}
