#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Whether `from` is a regular file that a copy to `to` may read; else a line
// saying it is missing, or that it could not be copied and why (a folder, a
// FIFO, a device: never opened), goes to `problems`.
bool CanCopyFrom(
    const std::filesystem::path& from, const std::filesystem::path& to, std::vector<std::string>& problems);

// Copies `from` over `to`, replacing it only once the copy is whole: on
// failure `to` keeps its old bytes, and a line naming the file that was
// missing or could not be written, with the reason, goes to `problems`. A
// source or target that is no regular file is refused without being opened.
bool CopyGameFile(
    const std::filesystem::path& from, const std::filesystem::path& to, std::vector<std::string>& problems);

// `heading`, then each problem on a line of its own.
std::string DescribeFailure(std::string_view heading, const std::vector<std::string>& problems);

} // namespace launcher
