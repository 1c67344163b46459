#include "launcher/game_file_copy.h"

#include "platform/concat.h"
#include "platform/file_replace.h"

#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

bool CopyGameFile(const fs::path& from, const fs::path& to, std::vector<std::string>& problems)
{
    std::error_code error;
    if (!fs::is_regular_file(from, error)) {
        problems.push_back(platform::Concat({ "The file \"", from.string(), "\" is missing." }));
        return false;
    }
    // Through a temporary file: a copy that fails halfway leaves the old
    // target as it was.
    error = platform::CopyFileWhole(from, to, platform::ExistingTarget::Replace);
    if (!error)
        return true;
    problems.push_back(platform::Concat(
        { "\"", from.string(), "\" could not be copied to \"", to.string(), "\": ", error.message(), "." }));
    return false;
}

std::string DescribeFailure(std::string_view heading, const std::vector<std::string>& problems)
{
    std::string text(heading);
    for (const std::string& problem : problems)
        text += "\n" + problem;
    return text;
}

} // namespace launcher
