#include "lagmonitor/measure/log_writer.h"

#include "lagmonitor/core/cipher.h"
#include "lagmonitor/core/coder_decoder.h"
#include "platform/ascii_text.h"
#include "platform/codec.h"
#include "platform/file_replace.h"
#include "platform/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>

namespace lagmonitor {
namespace {

constexpr std::string_view kStatusPrefix = "s: ";
constexpr std::string_view kLogExtension = ".pgr";

// A file or a folder of that name.
bool NameTaken(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Closes a descriptor once; a failing close reports the lost write.
class FileHandle {
public:
    explicit FileHandle(int fd)
        : fd_(fd)
    {
    }
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool Close()
    {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

// Gives the finished file its name; never replaces a file that took the name
// meanwhile.
void MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return;
    }
    const int error = errno;
    if (error == EEXIST || NameTaken(to))
        throw LogFileError("Cannot create file \"" + to.string() + "\". " + SystemReason(EEXIST));
    // File systems without hard links.
    std::error_code failed;
    std::filesystem::rename(from, to, failed);
    if (failed)
        throw LogFileError("Cannot create file \"" + to.string() + "\". " + failed.message());
}

// Reads exactly bytes.size() bytes at the offset; false with errno set when
// the file gives fewer (it shrank meanwhile: EIO) or fails.
bool ReadAt(int fd, std::string& bytes, off_t offset)
{
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The length of the log up to the end of its last whole line, its last
// CR LF: the whole log unless its last line was cut short. Read backwards in
// pieces, so a whole log costs one piece. None when it cannot be read.
std::optional<off_t> WholeLinesLength(int fd, off_t size)
{
    constexpr off_t kPiece = 4096;
    std::string piece;
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - kPiece);
        piece.resize(static_cast<std::size_t>(end - start));
        if (!ReadAt(fd, piece, start))
            return std::nullopt;
        if (const std::size_t found = piece.rfind("\r\n"); found != std::string::npos)
            return start + static_cast<off_t>(found) + 2;
        if (start == 0)
            break;
        end = start + 1; // the next piece ends on this one's first byte: a CR LF across the border
    }
    return 0;
}

// "123" -> "124", "9" -> "10", "" -> "1"; leading zeros are dropped.
std::string Incremented(std::string digits)
{
    const auto first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? std::string() : digits.substr(first);
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[static_cast<std::size_t>(i)];
    return digits;
}

} // namespace

std::string VisibleText(std::string_view text)
{
    return platform::ReplaceControlBytes(text, kControlByteMark);
}

std::string encryption(std::string_view line)
{
    std::string digits;
    digits.reserve(line.size() * 3);
    for (const char c : line) {
        const auto code = static_cast<unsigned>(static_cast<unsigned char>(c));
        digits += static_cast<char>('0' + code / 100);
        digits += static_cast<char>('0' + code / 10 % 10);
        digits += static_cast<char>('0' + code % 10);
    }
    std::string stored;
    ScrambleText(digits, true, 0, stored);
    return stored;
}

std::string nextlogname(std::string name, const std::filesystem::path& folder)
{
    while (NameTaken(folder / name)) {
        const bool has_extension = name.size() >= kLogExtension.size()
            && name.compare(name.size() - kLogExtension.size(), kLogExtension.size(), kLogExtension) == 0;
        const std::size_t end = has_extension ? name.size() - kLogExtension.size() : name.size();
        std::size_t start = end;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        name.replace(start, end - start, Incremented(name.substr(start, end - start)));
    }
    return name;
}

std::optional<Md5Digest> filedigest(const std::filesystem::path& path)
{
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info { };
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The file's size when the digest starts; lines appended meanwhile are not part of it.
    auto remaining = static_cast<std::uint64_t>(info.st_size);
    platform::codec::Md5Hasher hasher;
    std::string chunk(64 * 1024, '\0');
    while (remaining > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), remaining));
        const std::optional<std::size_t> got = platform::ReadFull(file.get(), std::span(chunk.data(), want));
        if (!got)
            return std::nullopt;
        hasher.Update(std::string_view(chunk.data(), *got));
        if (*got < want)
            break;
        remaining -= *got;
    }
    return hasher.Final();
}

std::string DigestText(const Md5Digest& digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

LogWriter::LogWriter(std::filesystem::path logtempfile, std::function<std::string()> clocktime, std::string password)
    : logtempfile_(std::move(logtempfile))
    , clocktime_(std::move(clocktime))
    , password_(std::move(password))
{
}

bool LogWriter::TempLogExists() const
{
    return NameTaken(logtempfile_);
}

void LogWriter::addtofile(std::string_view message, std::string_view prefix)
{
    if (!TempLogExists()) {
        FileHandle created(::open(logtempfile_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (created.get() < 0)
            throw LogFileError("Cannot create file \"" + logtempfile_.string() + "\". " + SystemReason(errno));
    }
    // A log that may be appended to but not read gets the line after
    // whatever it ends with: its end cannot be looked at.
    int fd = ::open(logtempfile_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::open(logtempfile_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    FileHandle file(fd);
    struct stat before { };
    if (file.get() < 0 || ::fstat(file.get(), &before) != 0)
        throw LogFileError("I/O error: " + SystemReason(errno));
    // A line reaches the log whole or not at all: a write cut short (full
    // disk, file size limit) is taken back, or the next line would be read
    // as part of this one. A line that a crash cut short could not be taken
    // back then, so it is taken back now, before the next line.
    off_t whole = before.st_size;
    if (readable && S_ISREG(before.st_mode)) {
        const std::optional<off_t> length = WholeLinesLength(file.get(), before.st_size);
        if (!length)
            throw LogFileError("I/O error: " + SystemReason(errno));
        if (*length < whole && ::ftruncate(file.get(), *length) != 0)
            throw LogFileError("I/O error: " + SystemReason(errno));
        whole = *length;
    }
    std::string plain(prefix);
    if (prefix != kStatusPrefix)
        plain += clocktime_() + " - ";
    plain += message;
    const std::string stored = encryption(VisibleText(plain)) + "\r\n";
    if (const std::error_code error = platform::WriteAll(file.get(), stored)) {
        while (::ftruncate(file.get(), whole) != 0 && errno == EINTR) { }
        throw LogFileError("I/O error: " + SystemReason(error.value()));
    }
    if (!file.Close()) {
        const int error = errno;
        while (::truncate(logtempfile_.c_str(), whole) != 0 && errno == EINTR) { }
        throw LogFileError("I/O error: " + SystemReason(error));
    }
}

void LogWriter::hashcheck(const ClosingHooks& hooks)
{
    if (hooks.stopMeasuring)
        hooks.stopMeasuring();
    const std::optional<Md5Digest> digest = filedigest(logtempfile_);
    if (!digest)
        throw LogFileError("Cannot open file \"" + logtempfile_.string() + "\" for its digest.");
    addtofile(DigestText(*digest), "h: ");
}

bool LogWriter::closelog(std::string_view word, const ClosingHooks& hooks)
{
    const std::string status = word == "close" ? "finished" : word == "abort" ? "aborted" : "";
    if (TempLogExists()) {
        // A final line without its date would give the league a log it
        // rejects; without the clock the log is left for the next start.
        const std::optional<std::string> now
            = hooks.getactualtime ? hooks.getactualtime() : std::optional<std::string>(std::string());
        if (!now)
            return false;
        addtofile("Log " + status + " - " + *now, "s: ");
        hashcheck(hooks);
        logfilename = nextlogname(logfilename);
        // The cipher writes under a name of its own first, so a write that
        // fails leaves no cut-short log under the log's name.
        const std::filesystem::path part = "." + logfilename + ".part";
        try {
            const std::string password = password_.empty() ? platform::settings::Get("LogPassword") : password_;
            TCipher_Blowfish cipher(password);
            cipher.EncodeFileTo(logtempfile_.string(), part.string());
        } catch (const std::exception& failure) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            throw LogFileError(failure.what());
        }
        try {
            MoveToFreeName(part, logfilename);
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            throw;
        }
    }
    if (NameTaken(logfilename)) {
        std::error_code ignored;
        std::filesystem::remove(logtempfile_, ignored);
    }
    return true;
}

} // namespace lagmonitor
