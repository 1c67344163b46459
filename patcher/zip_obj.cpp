#include "patcher/zip_obj.h"

#include "patcher/zip_archive_writer.h"
#include "platform/ascii_text.h"
#include "platform/concat.h"
#include "platform/dos_time.h"
#include "platform/file_attributes.h"
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>

namespace patcher {
namespace {

namespace fs = std::filesystem;

const char* const kMessages[] = {
    "Unknown error occured!",
    "Error opening output file %s!",
    "Error opening %s in zipfile!",
    "Error opening %s for reading!",
    "Error reading %s!",
    "Error writing %s in the zipfile!",
    "Error closing %s in the zipfile!",
    "Error closing output file %s!",
    "Adding file %s to %s ...",
    "Opening output file %s ...",
    "Archive file %s successfully created.",
    "Cannot open archive file %s !",
    "Error reading archive information (file %s).",
    "Creating directory: %s",
    "The file %s exists already. Overwrite?",
    "Please confirm",
    "Extraction cancelled by user!",
    "Extracting file: %s...",
    "Error reading zip file %s!",
    "Error writing extracted file %s!",
    "Error closing zipfile %s!",
    "File %s not found in the zipfile!",
};

// The code each message of the table stands for, in table order; index 0,
// the unknown error, stands for every other code.
constexpr int kMessageCodes[]
    = { 0, 100, 101, 102, 103, 104, 105, 106, 200, 201, 202, 107, 108, 203, 204, 205, 206, 207, 109, 110, 111, 112 };

std::size_t MessageIndex(int code)
{
    for (std::size_t index = 1; index < std::size(kMessageCodes); ++index)
        if (kMessageCodes[index] == code)
            return index;
    return 0;
}

// Puts the arguments in place of the "%s" marks in order. The names come from
// the file system, so they are never read as a format.
std::string Format(const std::string& pattern, const std::vector<std::string>& arguments)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next < arguments.size())
                out += arguments[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void RemoveTrailingSeparator(std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
}

// Percentages are truncated toward zero; a size that is 0 (a file that grew
// after it was measured) counts as done.
int Percent(std::int64_t done, std::int64_t size)
{
    if (size <= 0)
        return 100;
    return static_cast<int>(std::trunc(static_cast<double>(done) / static_cast<double>(size) * 100.0));
}

// Only folders and regular files are packed: a FIFO, a socket or a device
// (also behind a link) would block the read or never end it.
bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

// The folder that was current when it was made, held open until it goes.
class StartFolder {
public:
    StartFolder()
        : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~StartFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    // A path that names what the relative name named in that folder.
    std::string Resolve(const std::string& name) const
    {
        if (fd_ < 0 || name.starts_with('/'))
            return name;
        return platform::Concat({ "/proc/self/fd/", std::to_string(fd_), "/", name });
    }

private:
    int fd_;
};

// An open file that is known to be a regular one; closed when it goes.
class InputFile {
public:
    // Should the name have become a FIFO or a device since it was listed, it
    // is refused without being opened.
    explicit InputFile(const std::string& path)
    {
        std::error_code error;
        fd_ = platform::OpenRegularFileForReading(path, error);
    }

    bool open() const { return static_cast<bool>(fd_); }

    // Fills the buffer as far as the file goes: fewer bytes than it holds
    // only at the file's end; none when a read fails.
    std::optional<std::size_t> ReadBlock(std::vector<char>& buffer) { return platform::ReadFull(fd_.get(), buffer); }

private:
    platform::UniqueFd fd_;
};

} // namespace

TZipObj::TZipObj()
    : Messages(std::begin(kMessages), std::end(kMessages))
{
}

TZipObj::~TZipObj()
{
    OnStatusMessage = nullptr;
}

std::string TZipObj::GetMessageText(int code) const
{
    const std::size_t index = MessageIndex(code);
    return index < Messages.size() ? Messages[index] : std::string();
}

void TZipObj::Report(int code, const std::vector<std::string>& arguments, int codeArgument)
{
    if (OnStatusMessage)
        OnStatusMessage(*this, Format(GetMessageText(code), arguments), codeArgument);
}

bool TZipObj::IsFolder(const std::string& path) const
{
    std::error_code error;
    return fs::is_directory(fs::status(path, error));
}

std::int64_t TZipObj::GetFileSizeOf(const std::string& name) const
{
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (!fs::is_regular_file(status))
        return 0;
    const auto size = fs::file_size(name, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

std::int64_t TZipObj::GetTotalSize(const std::vector<std::string>& list) const
{
    std::int64_t total = 0;
    for (const std::string& name : list)
        total += GetFileSizeOf(name);
    return total;
}

bool TZipObj::GetFileDosTime(const std::string& name, std::uint32_t& dosDateTime) const
{
    const auto value = platform::FileDosDateTime(name);
    if (!value)
        return false;
    dosDateTime = *value;
    return true;
}

bool TZipObj::HaveCommonBase(const std::vector<std::string>& list, std::string folder) const
{
    RemoveTrailingSeparator(folder);
    if (folder.empty())
        return false;
    for (const std::string& name : list)
        if (!name.starts_with(folder))
            return false;
    return true;
}

void TZipObj::AddFolder(std::string folder, std::vector<std::string>& list)
{
    RemoveTrailingSeparator(folder);
    if (!IsFolder(folder))
        return;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = folder + "/" + it->path().filename().string();
        // Only real folders are entered, so a link that points back up cannot
        // make the walk endless; a linked folder is listed as an entry.
        std::error_code kindError;
        if (it->is_directory(kindError) && !it->is_symlink(kindError))
            AddFolder(name, list);
        else if (!IsFolder(name) && !IsRegularFile(name))
            continue;
        bool listed = false;
        for (const std::string& existing : list)
            if (platform::EqualsIgnoringAsciiCase(existing, name)) {
                listed = true;
                break;
            }
        if (!listed)
            list.push_back(name);
    }
}

std::string TZipObj::PrepareFileList(std::vector<std::string>& list)
{
    const std::vector<std::string> names = std::move(list);
    list.clear();
    for (const std::string& name : names) {
        if (IsFolder(name))
            AddFolder(name, list);
        else if (IsRegularFile(name))
            list.push_back(name);
    }
    if (list.empty())
        return {};

    std::string base;
    if (IsFolder(list.front())) {
        base = list.front();
    } else {
        const std::size_t slash = list.front().rfind('/');
        if (slash != std::string::npos)
            base = list.front().substr(0, slash + 1);
    }
    RemoveTrailingSeparator(base);

    while (!HaveCommonBase(list, base)) {
        const std::size_t slash = base.rfind('/');
        // 1-based position 2 or less: nothing shorter is left to try.
        if (slash == std::string::npos || slash + 1 <= 2)
            break;
        base.resize(slash);
    }
    return base;
}

int TZipObj::ZipFiles(std::vector<std::string>& list, const std::string& archiveName, int level, bool keepPaths)
{
    if (list.empty())
        return ZipOk;

    std::vector<char> buffer(ReadBlockSize);
    const std::string base = PrepareFileList(list);

    for (auto it = list.begin(); it != list.end(); ++it)
        if (platform::EqualsIgnoringAsciiCase(*it, archiveName)) {
            list.erase(it);
            break;
        }

    if (OnTotalProgress) {
        TotalSize = GetTotalSize(list);
        TotalDone = 0;
    }

    // Lookups and reads of relative entries go through the folder that is
    // current now, held open, so they name the same files once the current
    // directory changes, whatever that folder's path (which the system may
    // not be able to tell).
    const StartFolder start;
    std::vector<std::string> paths;
    paths.reserve(list.size());
    for (const std::string& entry : list)
        paths.push_back(start.Resolve(entry));

    Report(ZipMsgOpeningArchive, { archiveName }, 0);
    ZipArchiveWriter archive;
    if (!archive.Create(archiveName)) {
        Report(ZipCannotCreateArchive, { archiveName }, ZipCannotCreateArchive);
        return ZipCannotCreateArchive;
    }

    int result = ZipOk;
    for (std::size_t i = 0; i < list.size() && result == ZipOk; ++i) {
        const std::string& entry = list[i];
        const std::string& path = paths[i];

        std::string storedName = entry;
        if (!keepPaths && !base.empty()) {
            std::error_code ignored;
            fs::current_path(base, ignored);
            // An entry that does not continue the base with a separator (the
            // base itself, or a sibling whose name extends the base's last
            // part) keeps its name as listed.
            if (entry.size() > base.size() + 1 && entry.starts_with(base) && entry[base.size()] == '/')
                storedName = entry.substr(base.size() + 1);
        }

        Report(ZipMsgAddingFile, { storedName, archiveName }, 0);

        std::uint32_t dosDateTime = 0;
        GetFileDosTime(path, dosDateTime);
        const std::uint32_t attributes = platform::GetFileAttributes(path).value_or(0);

        const bool folder = IsFolder(path);
        const auto size = static_cast<std::uint64_t>(folder ? 0 : GetFileSizeOf(path));
        if (!archive.OpenEntry(storedName, dosDateTime, attributes, level, size)) {
            Report(ZipCannotOpenEntry, { storedName }, ZipCannotOpenEntry);
            result = ZipCannotOpenEntry;
        }
        if (!folder && result == ZipOk)
            result = PackFile(path, storedName, archive, buffer);
        if (result == ZipOk && !archive.CloseEntry()) {
            Report(ZipCannotCloseEntry, { storedName }, ZipCannotCloseEntry);
            result = ZipCannotCloseEntry;
        }
    }

    if (result == ZipOk) {
        if (!archive.Finish()) {
            Report(ZipCannotFinishArchive, { archiveName }, ZipCannotFinishArchive);
            if (OnTotalProgress)
                OnTotalProgress(*this, 0);
            result = ZipCannotFinishArchive;
        } else {
            if (OnTotalProgress)
                OnTotalProgress(*this, 100);
            Report(ZipMsgArchiveCreated, { archiveName }, 0);
        }
    }
    return result;
}

int TZipObj::PackFile(
    const std::string& path, const std::string& storedName, ZipArchiveWriter& archive, std::vector<char>& buffer)
{
    InputFile file(path);
    if (!file.open()) {
        Report(ZipCannotOpenFile, { storedName }, ZipCannotOpenFile);
        return ZipCannotOpenFile;
    }
    if (OnFileProgress) {
        CurrentFileSize = GetFileSizeOf(path);
        CurrentFileDone = 0;
        OnFileProgress(*this, 0);
    }
    int result = ZipOk;
    while (result == ZipOk) {
        const std::optional<std::size_t> got = file.ReadBlock(buffer);
        const std::size_t count = got.value_or(0);
        if (!got) {
            Report(ZipCannotReadFile, { storedName }, ZipCannotReadFile);
            result = ZipCannotReadFile;
        }
        if (count > 0) {
            if (!archive.Write({ buffer.data(), count })) {
                Report(ZipCannotWriteEntry, { storedName }, ZipCannotWriteEntry);
                if (result == ZipOk)
                    result = ZipCannotWriteEntry;
            } else {
                if (OnFileProgress) {
                    CurrentFileDone += static_cast<std::int64_t>(count);
                    OnFileProgress(*this, Percent(CurrentFileDone, CurrentFileSize));
                }
                if (OnTotalProgress) {
                    TotalDone += static_cast<std::int64_t>(count);
                    OnTotalProgress(*this, Percent(TotalDone, TotalSize));
                }
            }
        }
        if (count == 0)
            break;
    }
    if (result == ZipOk && OnFileProgress)
        OnFileProgress(*this, 100);
    return result;
}

} // namespace patcher
