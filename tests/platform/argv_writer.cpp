// A started program of the tests: writes its argv (one argument a line, as
// given) and its current folder to the file named by ARGV_WRITER_OUTPUT,
// then ends with the status given by ARGV_WRITER_STATUS (0 when unset).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (const char* output = std::getenv("ARGV_WRITER_OUTPUT")) {
        std::ofstream file(output, std::ios::binary);
        char folder[PATH_MAX] = {};
        file << "cwd=" << (getcwd(folder, sizeof folder) ? folder : "?") << '\n';
        for (int i = 0; i < argc; ++i)
            file << "argv[" << i << "]=" << argv[i] << '\n';
    }
    const char* status = std::getenv("ARGV_WRITER_STATUS");
    return status ? std::atoi(status) : 0;
}
