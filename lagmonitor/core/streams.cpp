/*
 * Implements the stream interface over an unbuffered C FILE opened in binary mode, and over a
 * string with its own position. A file stream that could not be opened is never built, so its
 * other calls always have a file.
 */
#include "lagmonitor/core/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "lagmonitor/core/stream_errors.h"

namespace lagmonitor {

TFileStream::TFileStream(const std::string& path, Mode mode)
    : path_(path)
{
    // Cleared so that strerror reports this fopen's failure, not an older one.
    errno = 0;
    file_.reset(std::fopen(path.c_str(), mode == Mode::OpenRead ? "rb" : "wb"));
    if (!file_) {
        const std::string reason = std::strerror(errno);
        if (mode == Mode::OpenRead)
            throw EFOpenError(path, reason);
        throw EFCreateError(path, reason);
    }
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

std::size_t TFileStream::Read(std::uint8_t* buffer, std::size_t count)
{
    return std::fread(buffer, 1, count, file_.get());
}

std::size_t TFileStream::Write(const std::uint8_t* buffer, std::size_t count)
{
    return std::fwrite(buffer, 1, count, file_.get());
}

std::int64_t TFileStream::Size()
{
    // The size of the file that is open, not of whatever the name now names.
    // Only a regular file has a size to go by; a pipe or a device would give 0
    // and an empty result.
    struct stat status { };
    if (::fstat(::fileno(file_.get()), &status) != 0)
        throw EStreamError("Cannot get the size of \"" + path_ + "\". " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw EStreamError("Cannot get the size of \"" + path_ + "\". Not a regular file");
    return static_cast<std::int64_t>(status.st_size);
}

std::int64_t TFileStream::Position()
{
    // ftell gives -1 when the position cannot be told.
    return std::ftell(file_.get());
}

void TFileStream::SetPosition(std::int64_t position)
{
    std::fseek(file_.get(), static_cast<long>(position), SEEK_SET);
}

void TFileStream::SetSize(std::int64_t size)
{
    std::error_code ignored;
    // Works by path, not through the open handle; errors go to the ignored code, so the call never
    // throws.
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(size), ignored);
}

std::size_t TMemoryStream::Read(std::uint8_t* buffer, std::size_t count)
{
    // A position at or past the end reads nothing; size 10, position 8 and count 5 give 2 bytes.
    const std::size_t n = position_ < bytes_.size() ? std::min(count, bytes_.size() - position_) : 0;
    if (n == 0)
        return 0;
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const std::uint8_t* buffer, std::size_t count)
{
    // Writing past the end grows the string, and resize fills any gap between the old end and the
    // position with zero bytes.
    if (bytes_.size() < position_ + count)
        bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
    return count;
}

} // namespace lagmonitor
