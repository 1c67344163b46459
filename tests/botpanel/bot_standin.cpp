// A bot of the tests: writes its current folder, its start time (ms since
// the epoch) and its argv, each ended by a zero byte, to a file named by its
// pid in the folder BOT_STANDIN_OUTPUT names; the file appears whole.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* output = std::getenv("BOT_STANDIN_OUTPUT");
    if (!output)
        return 1;
    std::string record;
    char folder[PATH_MAX] = {};
    record += getcwd(folder, sizeof folder) ? folder : "?";
    record += '\0';
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    record += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    record += '\0';
    for (int i = 0; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }
    const std::string name = std::string(output) + "/" + std::to_string(getpid());
    const std::string partial = name + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 1;
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
    return std::rename(partial.c_str(), name.c_str()) == 0 ? 0 : 1;
}
