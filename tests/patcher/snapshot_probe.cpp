// The process snapshot taken from a process of its own, so tests can take it
// as another user.
//   snapshot_probe name PID    prints the line the snapshot lists for PID
//   snapshot_probe snapshot    prints the whole snapshot, one name a line
#include "patcher/process_snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    std::vector<std::string> list;
    if (argc >= 3 && std::string_view(argv[1]) == "name")
        patcher::AddProcessName(list, std::atoi(argv[2]));
    else if (argc >= 2 && std::string_view(argv[1]) == "snapshot")
        list = patcher::TakeProcessSnapshot();
    else
        return 2;
    for (const std::string& name : list)
        std::printf("%s\n", name.c_str());
    return 0;
}
