#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// Whole-file writes that never leave a half-written file behind. The new
// bytes go to a temporary file in the target's folder, are flushed to disk,
// and only then take the target's name in one rename; on any failure the
// temporary file goes and the target keeps its old bytes. A target that is a
// symbolic link is written where the link points.
//
// An existing target keeps its owner and permissions, and, as on Windows, a
// read-only one (no write permission for anyone, or none for this process)
// is refused with permission_denied even for root.

// Writes every byte to an open file, retrying cut-short and interrupted
// writes; an empty error code when all went.
std::error_code WriteAll(int fd, std::string_view bytes);

// Replaces the file's content with `content`, creating the file when missing
// (with the permissions a new file gets). An empty error code on success.
std::error_code ReplaceFileContent(const std::filesystem::path& file, std::string_view content);

// What a copy does when its target exists already.
enum class ExistingTarget { Replace, Keep };

// Copies `from` to `to`. A new target takes the source's permission bits
// (no set-user-id, set-group-id or sticky bit). With
// Keep an existing target is never touched, and the copy fails with
// file_exists, also when the target appears while the copy is made.
std::error_code CopyFileWhole(
    const std::filesystem::path& from, const std::filesystem::path& to, ExistingTarget existing);

} // namespace platform
