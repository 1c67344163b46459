#include "patcher/zip_archive_writer.h"

#include "platform/file_replace.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace patcher {
namespace {

namespace fs = std::filesystem;

// File functions for minizip over the stdio file the writer opened. Once
// abandoned, every write and seek fails, so closing the archive to free its
// memory adds nothing to the file.
struct Output {
    std::FILE* file = nullptr;
    bool abandoned = false;
};

voidpf OpenFile(voidpf opaque, const void*, int)
{
    return static_cast<Output*>(opaque)->file;
}

uLong ReadFile(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

uLong WriteFile(voidpf opaque, voidpf stream, const void* buffer, uLong size)
{
    if (static_cast<Output*>(opaque)->abandoned)
        return 0;
    return static_cast<uLong>(std::fwrite(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

ZPOS64_T TellFile(voidpf, voidpf stream)
{
    const auto position = ftello(static_cast<std::FILE*>(stream));
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long SeekFile(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin)
{
    if (static_cast<Output*>(opaque)->abandoned)
        return -1;
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        whence = SEEK_CUR;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        whence = SEEK_END;
    return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

// A finished archive is on disk before it takes its name: the report's list
// files are deleted once it has, and must not outlive it only in memory.
int CloseFile(voidpf opaque, voidpf stream)
{
    auto* output = static_cast<Output*>(opaque);
    auto* file = static_cast<std::FILE*>(stream);
    bool ok = true;
    if (!output->abandoned)
        ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    output->file = nullptr;
    return ok ? 0 : EOF;
}

int FileError(voidpf, voidpf stream)
{
    return std::ferror(static_cast<std::FILE*>(stream));
}

// A new file beside the archive under a hidden name that no archive takes.
std::FILE* CreateTemporary(const fs::path& archive, fs::path& name)
{
    std::error_code error;
    platform::UniqueFd fd = platform::CreateHiddenTemporary(archive, 0666, name, error);
    if (!fd)
        return nullptr;
    std::FILE* file = ::fdopen(fd.get(), "w+b");
    if (file == nullptr) {
        ::unlink(name.c_str());
        name.clear();
        return nullptr;
    }
    fd.release();
    return file;
}

} // namespace

struct ZipArchiveWriter::State {
    Output output;
    zlib_filefunc64_def functions {};
    zipFile archive = nullptr;
    // The archive's folder, held open: a relative name means the folder that
    // was current when the archive was started, also after the archiver has
    // changed the current folder. Both names go through it.
    int folder = -1;
    fs::path target;
    fs::path temporary;
    bool entryOpen = false;
    bool entryLarge = false;
    std::uint64_t entryBytes = 0;

    void RemoveTemporary()
    {
        if (temporary.empty())
            return;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        temporary.clear();
    }
};

ZipArchiveWriter::ZipArchiveWriter()
    : state_(std::make_unique<State>())
{
    state_->functions.zopen64_file = OpenFile;
    state_->functions.zread_file = ReadFile;
    state_->functions.zwrite_file = WriteFile;
    state_->functions.ztell64_file = TellFile;
    state_->functions.zseek64_file = SeekFile;
    state_->functions.zclose_file = CloseFile;
    state_->functions.zerror_file = FileError;
    state_->functions.opaque = &state_->output;
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    if (state_->archive) {
        state_->output.abandoned = true;
        zipClose(state_->archive, nullptr);
    }
    state_->RemoveTemporary();
    if (state_->folder >= 0)
        ::close(state_->folder);
}

bool ZipArchiveWriter::Create(const std::string& path)
{
    if (state_->archive || state_->folder >= 0 || path.empty())
        return false;
    // Looked at first so that a taken name costs no packing; the move into
    // place at the end refuses it too, should it be taken meanwhile.
    std::error_code error;
    const fs::path name(path);
    if (!name.has_filename() || fs::exists(fs::symlink_status(name, error)))
        return false;
    state_->folder
        = ::open(name.has_parent_path() ? name.parent_path().c_str() : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state_->folder < 0)
        return false;
    state_->target = fs::path("/proc/self/fd") / std::to_string(state_->folder) / name.filename();
    state_->output.file = CreateTemporary(state_->target, state_->temporary);
    if (!state_->output.file)
        return false;
    state_->archive = zipOpen2_64(state_->temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &state_->functions);
    if (!state_->archive) {
        if (state_->output.file)
            std::fclose(state_->output.file);
        state_->output.file = nullptr;
        state_->RemoveTemporary();
        return false;
    }
    return true;
}

bool ZipArchiveWriter::OpenEntry(const std::string& storedName, std::uint32_t dosDateTime,
    std::uint32_t externalAttributes, int level, std::uint64_t size)
{
    if (!state_->archive || state_->entryOpen)
        return false;
    zip_fileinfo info {};
    info.dosDate = dosDateTime;
    info.internal_fa = 0;
    info.external_fa = externalAttributes;
    const int method = level != 0 ? Z_DEFLATED : 0;
    const bool large = size >= kLargeEntry;
    if (zipOpenNewFileInZip64(
            state_->archive, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, large ? 1 : 0)
        != ZIP_OK)
        return false;
    state_->entryOpen = true;
    state_->entryLarge = large;
    state_->entryBytes = 0;
    return true;
}

bool ZipArchiveWriter::Write(std::span<const char> data)
{
    if (!state_->entryOpen)
        return false;
    // A header without room for 64-bit sizes would record wrong ones.
    if (!state_->entryLarge && state_->entryBytes + data.size() >= kLargeEntry)
        return false;
    state_->entryBytes += data.size();
    return zipWriteInFileInZip(state_->archive, data.data(), static_cast<unsigned>(data.size())) >= 0;
}

bool ZipArchiveWriter::CloseEntry()
{
    if (!state_->entryOpen)
        return false;
    state_->entryOpen = false;
    return zipCloseFileInZip(state_->archive) == ZIP_OK;
}

bool ZipArchiveWriter::Finish()
{
    if (!state_->archive || state_->entryOpen)
        return false;
    const int result = zipClose(state_->archive, nullptr);
    state_->archive = nullptr;
    if (result != ZIP_OK || platform::RenameNoReplace(state_->temporary, state_->target)) {
        state_->RemoveTemporary();
        return false;
    }
    state_->temporary.clear();
    return true;
}

} // namespace patcher
