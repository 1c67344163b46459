#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace patcher {

class ZipArchiveWriter;

// Result codes of TZipObj::ZipFiles; the status messages carry them too.
enum ZipResult : int {
    ZipOk = 0,
    ZipCannotCreateArchive = 100,
    ZipCannotOpenEntry = 101,
    ZipCannotOpenFile = 102,
    ZipCannotReadFile = 103,
    ZipCannotWriteEntry = 104,
    ZipCannotCloseEntry = 105,
    ZipCannotFinishArchive = 106,
};

// Codes of the informational messages.
enum ZipMessage : int {
    ZipMsgAddingFile = 200,
    ZipMsgOpeningArchive = 201,
    ZipMsgArchiveCreated = 202,
};

// Packs a list of files and folders into a new zip archive: folders are
// expanded, names that are neither a folder nor a regular file dropped (a
// FIFO, a socket or a device is never opened), names stored below their
// common base folder unless paths are kept; each file is read in blocks of
// ReadBlockSize bytes and deflated at the requested level. Events are called
// only when attached.
class TZipObj {
public:
    using StatusMessageEvent = std::function<void(TZipObj& sender, const std::string& text, int code)>;
    using ProgressEvent = std::function<void(TZipObj& sender, int percent)>;

    static constexpr std::size_t ReadBlockSize = 8192;

    TZipObj();
    ~TZipObj();
    TZipObj(const TZipObj&) = delete;
    TZipObj& operator=(const TZipObj&) = delete;

    // Writes the archive and returns 0 or the code of the first failure. The
    // list is rewritten into the entries packed (see PrepareFileList). An empty
    // list returns 0 without creating a file. With keepPaths clear and a
    // common base folder, the base folder is left as the current directory.
    // The archive is made only where no file of its name exists (else 100,
    // or 106 when the name is taken while it is written), and it takes the
    // name only when it is finished: after a failure nothing of it is left.
    // An entry of 4 GiB or more carries 64-bit sizes; a file that grows past
    // what its entry was opened for gives 104.
    int ZipFiles(std::vector<std::string>& list, const std::string& archiveName, int level, bool keepPaths);

    // The message table's text for a result or message code.
    std::string GetMessageText(int code) const;

    // Replaces folders by their contents and drops names that are neither
    // folder nor regular file; returns the folder that every entry starts
    // with, or an empty text.
    std::string PrepareFileList(std::vector<std::string>& list);

    // True when every name starts with the folder (one trailing "/" removed);
    // an empty folder never matches.
    bool HaveCommonBase(const std::vector<std::string>& list, std::string folder) const;

    // Appends the folder's contents, subfolders' contents before the
    // subfolder itself, skipping full names the list already holds (ignoring
    // letter case) and entries that are neither folder nor regular file.
    void AddFolder(std::string folder, std::vector<std::string>& list);

    std::int64_t GetTotalSize(const std::vector<std::string>& list) const;
    // The file's size; 0 for a folder or a name that cannot be found.
    std::int64_t GetFileSizeOf(const std::string& name) const;
    // Local last-write time as DOS date (high 16 bits) and time (low 16 bits);
    // false, with the output untouched, when the name cannot be found.
    bool GetFileDosTime(const std::string& name, std::uint32_t& dosDateTime) const;
    bool IsFolder(const std::string& path) const;

    std::vector<std::string> Messages;
    StatusMessageEvent OnStatusMessage;
    ProgressEvent OnTotalProgress;
    ProgressEvent OnFileProgress;
    std::int64_t CurrentFileSize = 0;
    std::int64_t TotalSize = 0;
    std::int64_t CurrentFileDone = 0;
    std::int64_t TotalDone = 0;

private:
    void Report(int code, const std::vector<std::string>& arguments, int codeArgument);
    int PackFile(
        const std::string& path, const std::string& storedName, ZipArchiveWriter& archive, std::vector<char>& buffer);
};

} // namespace patcher
