#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Byte streams for the file coder: a common interface, a file and a memory buffer.
namespace lagmonitor {

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes at the position; gives how many were read.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
    // Writes count bytes at the position; gives how many were taken.
    virtual std::size_t Write(const std::uint8_t* buffer, std::size_t count) = 0;
    virtual std::int64_t Size() = 0;
    virtual std::int64_t Position() = 0;
    virtual void SetPosition(std::int64_t position) = 0;
};

// A file opened for reading, or created (emptied) for writing. Unbuffered, so
// each Read and Write reports what the file really took.
class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, Create };
    // Throws EFOpenError or EFCreateError with the system's reason.
    TFileStream(const std::string& path, Mode mode);

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    std::size_t Write(const std::uint8_t* buffer, std::size_t count) override;
    // The open file's size; throws EStreamError when the system cannot say.
    std::int64_t Size() override;
    std::int64_t Position() override;
    void SetPosition(std::int64_t position) override;
    // Cuts or extends the file to size bytes.
    void SetSize(std::int64_t size);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
};

// A stream over bytes held in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes)
        : bytes_(std::move(bytes))
    {
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    std::size_t Write(const std::uint8_t* buffer, std::size_t count) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Position() override { return static_cast<std::int64_t>(position_); }
    void SetPosition(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

} // namespace lagmonitor
