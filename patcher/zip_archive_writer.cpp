#include "patcher/zip_archive_writer.h"

#include <minizip/zip.h>

#include <cstdio>

namespace patcher {
namespace {

// File functions for minizip over stdio that can be cut off: once abandoned,
// every write and seek fails, so closing the archive to free its memory adds
// nothing to the file.
struct Output {
    bool abandoned = false;
};

voidpf OpenFile(voidpf, const void* name, int mode)
{
    const char* fileMode = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? "wb" : "r+b";
    return std::fopen(static_cast<const char*>(name), fileMode);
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

int CloseFile(voidpf, voidpf stream)
{
    return std::fclose(static_cast<std::FILE*>(stream)) == 0 ? 0 : EOF;
}

int FileError(voidpf, voidpf stream)
{
    return std::ferror(static_cast<std::FILE*>(stream));
}

} // namespace

struct ZipArchiveWriter::State {
    Output output;
    zlib_filefunc64_def functions {};
    zipFile archive = nullptr;
    bool entryOpen = false;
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
    if (!state_->archive)
        return;
    state_->output.abandoned = true;
    zipClose(state_->archive, nullptr);
}

bool ZipArchiveWriter::Create(const std::string& path)
{
    if (state_->archive)
        return false;
    state_->archive = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &state_->functions);
    return state_->archive != nullptr;
}

bool ZipArchiveWriter::OpenEntry(
    const std::string& storedName, std::uint32_t dosDateTime, std::uint32_t externalAttributes, int level)
{
    if (!state_->archive || state_->entryOpen)
        return false;
    zip_fileinfo info {};
    info.dosDate = dosDateTime;
    info.internal_fa = 0;
    info.external_fa = externalAttributes;
    const int method = level != 0 ? Z_DEFLATED : 0;
    if (zipOpenNewFileInZip(state_->archive, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level)
        != ZIP_OK)
        return false;
    state_->entryOpen = true;
    return true;
}

bool ZipArchiveWriter::Write(std::span<const char> data)
{
    if (!state_->entryOpen)
        return false;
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
    return result == ZIP_OK;
}

} // namespace patcher
