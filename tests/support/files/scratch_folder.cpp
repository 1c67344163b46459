/*
 * Creates a uniquely named folder under the system temp directory and remembers the current
 * directory. The destructor returns there and removes the folder. Write and Read work on paths
 * below it.
 */
#include "tests/support/files/scratch_folder.h"

#include "tests/support/files/file_bytes.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

ScratchFolder::ScratchFolder()
    : previousCurrent_(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "harbinet-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overloads keep the destructor from throwing.
    std::error_code error;
    std::filesystem::current_path(previousCurrent_, error);
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path ScratchFolder::Write(const std::string& relative, const std::string& content) const
{
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    WriteWholeFile(file, content);
    return file;
}

std::string ScratchFolder::Read(const std::string& relative) const
{
    return ReadWholeFile(path_ / relative);
}

} // namespace testsupport
