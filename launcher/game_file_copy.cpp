/*
 * Checks and copies single game files for the Tools actions, adding one readable line per failure
 * to a vector the caller owns. CanCopyFrom classifies the source by its file status. CopyGameFile
 * runs that check before the copy, so a refused source leaves the target untouched.
 * DescribeFailure joins a heading and the collected lines into the text the user sees.
 */
#include "launcher/game_file_copy.h"

#include "platform/concat.h"
#include "platform/file_replace.h"

#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

namespace {

void AddCopyProblem(
    const fs::path& from, const fs::path& to, const std::error_code& error, std::vector<std::string>& problems)
{
    // Each line names both paths and the system's reason, so one vector can collect lines from
    // several copies.
    problems.push_back(platform::Concat(
        { "\"", from.string(), "\" could not be copied to \"", to.string(), "\": ", error.message(), "." }));
}

} // namespace

bool CanCopyFrom(const fs::path& from, const fs::path& to, std::vector<std::string>& problems)
{
    std::error_code error;
    const fs::file_status status = fs::status(from, error);
    // The type is tested before the error, so a missing source is reported as missing rather than
    // by the system's error text.
    if (status.type() == fs::file_type::regular)
        return true;
    if (status.type() == fs::file_type::not_found)
        problems.push_back(platform::Concat({ "The file \"", from.string(), "\" is missing." }));
    else if (status.type() == fs::file_type::directory)
        AddCopyProblem(from, to, std::make_error_code(std::errc::is_a_directory), problems);
    else if (error)
        AddCopyProblem(from, to, error, problems);
    else
        AddCopyProblem(from, to, platform::NotRegularFileError(), problems);
    return false;
}

bool CopyGameFile(const fs::path& from, const fs::path& to, std::vector<std::string>& problems)
{
    if (!CanCopyFrom(from, to, problems))
        return false;
    // Through a temporary file: a copy that fails halfway leaves the old
    // target as it was.
    const std::error_code error = platform::CopyFileWhole(from, to, platform::ExistingTarget::Replace);
    if (!error)
        return true;
    AddCopyProblem(from, to, error, problems);
    return false;
}

std::string DescribeFailure(std::string_view heading, const std::vector<std::string>& problems)
{
    std::string text(heading);
    // For example, "Backup not created." with two problems gives three lines.
    for (const std::string& problem : problems)
        text += "\n" + problem;
    return text;
}

} // namespace launcher
