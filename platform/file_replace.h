#pragma once

#include "platform/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace platform {

// Whole-file writes that never leave a half-written file behind. The new
// bytes go to a temporary file in the target's folder, are flushed to disk,
// and only then take the target's name; on any failure the target keeps its
// old bytes. The temporary file has no name where the file system allows it,
// so a writer that is killed leaves nothing; elsewhere it is a hidden file
// beside the target, and the next write of that target removes the ones its
// dead writers left. A target that is a symbolic link is written where the
// link points.
//
// An existing target keeps its owner and permissions, and, as on Windows, a
// read-only one (no write permission for anyone, or none for this process)
// is refused with permission_denied even for root. A source or target that
// is there but is no regular file (a FIFO, a socket, a device) is refused
// with NotRegularFileError() and never opened: reading or writing it could
// wait for ever or do something else entirely.

// The error of a file that is not a regular one; its message is "Not a
// regular file".
std::error_code NotRegularFileError();

// Opens a regular file for reading. A FIFO, socket or device is refused with
// NotRegularFileError() without being opened, a folder with is_a_directory;
// `error` says why there is no descriptor.
UniqueFd OpenRegularFileForReading(const std::filesystem::path& file, std::error_code& error);

// A new, empty file for reading and writing beside `target`, under a hidden
// name that no other writer takes (".<target's name>.<pid>.<count>.tmp"),
// created with `mode` less the umask; `name` gets its name. `error` says why
// there is none.
UniqueFd CreateHiddenTemporary(
    const std::filesystem::path& target, mode_t mode, std::filesystem::path& name, std::error_code& error);

// Writes every byte to an open file, retrying cut-short and interrupted
// writes; an empty error code when all went.
std::error_code WriteAll(int fd, std::string_view bytes);

// Reads into the whole of `buffer`, retrying cut-short and interrupted reads:
// fewer bytes only at the file's end; none when a read fails.
std::optional<std::size_t> ReadFull(int fd, std::span<char> buffer);

// Replaces the file's content with `content`, creating the file when missing
// (with the permissions a new file gets). An empty error code on success.
std::error_code ReplaceFileContent(const std::filesystem::path& file, std::string_view content);

// What a copy does when its target exists already.
enum class ExistingTarget { Replace, Keep };

// Copies `from` to `to`. A new target takes the source's permission bits
// (no set-user-id, set-group-id or sticky bit). With Keep an existing target
// is never touched, and the copy fails with file_exists, also when the
// target appears while the copy is made; anything already at the name counts,
// a symbolic link too (dangling or not), which is never followed.
std::error_code CopyFileWhole(
    const std::filesystem::path& from, const std::filesystem::path& to, ExistingTarget existing);

// Renames `from` to `to` only while no file of that name exists (file_exists
// otherwise), in one step where the file system can. Where it refuses that
// rename (NFS, 9p, FUSE and shared folders may), a hard link takes the name
// instead, and where there are no hard links either, the name is checked and
// then taken.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace platform
