#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace patcher {

// Owns one zip archive being written through minizip. The archive grows
// under a hidden temporary name beside its own and takes its name only once
// it is finished, and only where no file of that name exists: an archive is
// never replaced, and a name never stands for a partial archive. An archive
// that is not finished when its writer goes away is abandoned: its temporary
// file is removed, and the handle and its memory are released.
class ZipArchiveWriter {
public:
    // Files of this size or more get an entry with 64-bit sizes in its local
    // header as well as in the central directory: their 32-bit sizes would
    // overflow (deflate can add a little to data that does not compress), and
    // readers take the local header's sizes. Smaller files keep the plain
    // header without an extra field.
    static constexpr std::uint64_t kLargeEntry = 0xFFFFFFFFull - (16ull << 20);

    ZipArchiveWriter();
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    // Starts the archive; false when a file of that name exists already or
    // the folder takes no new file.
    bool Create(const std::string& path);

    // Starts an entry: DOS date and time, external attributes, deflate at the
    // level (stored when the level is 0); no extra fields, no comment.
    // `size` is the size the data is expected to have.
    bool OpenEntry(const std::string& storedName, std::uint32_t dosDateTime, std::uint32_t externalAttributes,
        int level, std::uint64_t size);
    // False when the data cannot be passed on, also when an entry opened for
    // a smaller size would grow past what its header can hold.
    bool Write(std::span<const char> data);
    bool CloseEntry();

    // Writes the central directory without a comment, puts the file on disk
    // and gives it its name; false, with nothing left behind, when any of
    // that fails or the name was taken meanwhile.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace patcher
