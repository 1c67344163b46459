#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace patcher {

// Owns one zip archive being written through minizip. An archive that is not
// finished when its writer goes away is abandoned: nothing more is written to
// the file (no entry is closed, no central directory), so the partial file
// stays as it was, and the handle and its memory are released.
class ZipArchiveWriter {
public:
    ZipArchiveWriter();
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // Creates the archive file, replacing any file of that name.
    bool Create(const std::string& path);

    // Starts an entry: DOS date and time, external attributes, deflate at the
    // level (stored when the level is 0); no extra fields, no comment.
    bool OpenEntry(
        const std::string& storedName, std::uint32_t dosDateTime, std::uint32_t externalAttributes, int level);
    // False when the data cannot be passed on.
    bool Write(std::span<const char> data);
    bool CloseEntry();

    // Writes the central directory without a comment and closes the file.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace patcher
