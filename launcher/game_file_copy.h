#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Copies `from` over `to`, replacing it only once the copy is whole: on
// failure `to` keeps its old bytes, and a line naming the file that was
// missing or could not be written, with the reason, goes to `problems`.
bool CopyGameFile(
    const std::filesystem::path& from, const std::filesystem::path& to, std::vector<std::string>& problems);

// `heading`, then each problem on a line of its own.
std::string DescribeFailure(std::string_view heading, const std::vector<std::string>& problems);

} // namespace launcher
