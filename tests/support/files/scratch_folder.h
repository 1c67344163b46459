#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A temporary folder of its own for one test, removed with everything in it
// at the end; the current directory is put back as it was.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file below the folder, as text.
    std::string File(const std::string& relative) const { return (path_ / relative).string(); }
    // Writes a file below the folder, creating the folders above it.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previousCurrent_;
};

} // namespace testsupport
