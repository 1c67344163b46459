// One game access from a process of its own, so a test can make the reading
// side another user:
//   game_reader find [CLASS]                  -> WINDOW | none
//   game_reader read-int|read-float|read-text ADDR [recorder]  -> value X | none
//   game_reader write-int ADDR VALUE          -> ok | failed
//   game_reader read-int-times ADDR N         -> N lines: value X | none
#include "common/game_access.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::puts("usage");
        return 2;
    }
    const std::string action = argv[1];
    if (action == "find") {
        auto window = common::FindGameWindow(argc > 2 ? argv[2] : common::kGameWindowClass);
        std::printf(window ? "%lu\n" : "none\n", window.value_or(0));
        return 0;
    }
    if (argc < 3) {
        std::puts("usage");
        return 2;
    }
    const auto address = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
    const auto window = common::FindGameWindow().value_or(0);
    const auto user
        = (argc > 3 && std::string(argv[3]) == "recorder") ? common::GameUser::Recorder : common::GameUser::Patcher;
    if (action == "read-int") {
        auto value = common::ReadGameInt(window, address, user);
        value ? std::printf("value %d\n", *value) : std::printf("none\n");
    } else if (action == "read-float") {
        auto value = common::ReadGameFloat(window, address, user);
        value ? std::printf("value %.9g\n", static_cast<double>(*value)) : std::printf("none\n");
    } else if (action == "read-text") {
        auto value = common::ReadGameText(window, address, user);
        value ? std::printf("value %s\n", value->c_str()) : std::printf("none\n");
    } else if (action == "read-int-times" && argc > 3) {
        for (int i = std::atoi(argv[3]); i > 0; --i) {
            auto value = common::ReadGameInt(common::FindGameWindow().value_or(0), address);
            value ? std::printf("value %d\n", *value) : std::printf("none\n");
            std::fflush(stdout);
        }
    } else if (action == "write-int" && argc > 3) {
        const bool ok = common::WriteGameInt(window, std::atoi(argv[3]), address);
        std::puts(ok ? "ok" : "failed");
    } else {
        std::puts("usage");
        return 2;
    }
    return 0;
}
