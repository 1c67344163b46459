#include "patcher/kept_reports.h"

#include "patcher/archive_name.h"
#include "patcher/match_report_writer.h"
#include "patcher/zip_obj.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/concat.h"
#include "platform/file_replace.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace patcher {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArchiveExtension = ".lps";
constexpr std::string_view kSystemTimeLabel = "Systemtime: ";
// More than any date and time text is long; a longer first line is no report's.
constexpr std::size_t kFirstLineLimit = 1024;
// Well within what a file system allows a name.
constexpr std::size_t kFolderNameLimit = 200;
constexpr int kMostNumbers = 100000;

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// The first of "<stem><extension>", "<stem>_2<extension>", ... that names
// nothing.
std::string FreeName(const std::string& stem, std::string_view extension)
{
    for (int number = 1; number <= kMostNumbers; ++number) {
        const std::string name
            = platform::Concat({ stem, number > 1 ? "_" : "", number > 1 ? std::to_string(number) : "", extension });
        if (!Exists(name))
            return name;
    }
    return {};
}

std::string WithoutExtension(const std::string& archiveName)
{
    if (archiveName.ends_with(kArchiveExtension))
        return archiveName.substr(0, archiveName.size() - kArchiveExtension.size());
    return archiveName;
}

// A kept report's folder name from its archive's name: one folder below the
// kept reports, whatever the name holds.
std::string FolderNameOf(const std::string& archiveName)
{
    std::string name = WithoutExtension(archiveName).substr(0, kFolderNameLimit);
    std::replace(name.begin(), name.end(), '/', '.');
    if (name.find_first_not_of('.') == std::string::npos)
        name = "report";
    return name;
}

// The report's list files in the folder: regular files of those names
// (anything else of such a name is no report's).
std::vector<std::string> ListFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const char* name : kReportFiles) {
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(folder / name, error)))
            names.push_back(name);
    }
    return names;
}

// The report's own time, as its first line in "match.lst" gives it.
std::optional<std::string> ReportTimeText()
{
    std::ifstream in(kReportFiles[0], std::ios::binary);
    std::string line(kFirstLineLimit, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t end = line.find("\r\n");
    if (end == std::string::npos)
        return std::nullopt;
    const std::optional<std::string> decoded = platform::codec::Base64Decode(std::string_view(line).substr(0, end));
    if (!decoded || !decoded->starts_with(kSystemTimeLabel))
        return std::nullopt;
    return decoded->substr(kSystemTimeLabel.size());
}

// The time the newest of the list files was written, as the report dates it.
std::string FilesTimeText(const std::vector<std::string>& names)
{
    std::optional<fs::file_time_type> newest;
    for (const std::string& name : names) {
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(name, error);
        if (!error && (!newest || written > *newest))
            newest = written;
    }
    const auto when = newest ? std::chrono::file_clock::to_sys(*newest) : std::chrono::system_clock::now();
    return SystemTimeText(platform::LocalTime(
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(when))));
}

void PackKeptReport(const std::string& name)
{
    const fs::path folder = fs::path(kKeptReportsFolder) / name;
    const std::vector<std::string> files = ListFilesIn(folder);
    std::error_code error;
    if (files.empty()) {
        fs::remove(folder, error); // only when nothing else is in it
        return;
    }
    const std::string archive = FreeArchiveName(name + std::string(kArchiveExtension));
    if (archive.empty())
        return;
    // Packed from inside the report's folder under the bare names, so the
    // entries are named as in any report and the archiver changes no folder.
    fs::current_path(folder, error);
    if (error)
        return;
    // The list comes back as the entries packed: only those go.
    std::vector<std::string> packed = files;
    const int result = TZipObj().ZipFiles(packed, "../../" + archive, 7, false);
    fs::current_path("../..", error);
    if (result != ZipOk)
        return;
    for (const std::string& file : packed)
        fs::remove(folder / file, error);
    fs::remove(folder, error); // only when nothing else is in it
}

} // namespace

std::string FreeArchiveName(const std::string& archiveName)
{
    return FreeName(WithoutExtension(archiveName), kArchiveExtension);
}

bool KeepReport(const std::string& archiveName)
{
    const std::vector<std::string> files = ListFilesIn(".");
    if (files.empty())
        return true;
    std::error_code error;
    fs::create_directory(kKeptReportsFolder, error);
    if (!IsRealFolder(kKeptReportsFolder))
        return false;
    const std::string folder = FreeName(std::string(kKeptReportsFolder) + "/" + FolderNameOf(archiveName), "");
    // Made here, so no one else's folder: create_directory says false for
    // one that was there.
    if (folder.empty() || !fs::create_directory(folder, error))
        return false;
    std::vector<std::string> moved;
    for (const std::string& file : files) {
        if (platform::RenameNoReplace(file, fs::path(folder) / file)) {
            // The report stays whole in one place.
            for (const std::string& back : moved)
                platform::RenameNoReplace(fs::path(folder) / back, back);
            fs::remove(folder, error);
            return false;
        }
        moved.push_back(file);
    }
    return true;
}

bool KeepListFiles()
{
    const std::vector<std::string> files = ListFilesIn(".");
    if (files.empty())
        return true;
    return KeepReport(ArchiveName(ReportTimeText().value_or(FilesTimeText(files))));
}

void PackKeptReports()
{
    if (!IsRealFolder(kKeptReportsFolder))
        return;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(kKeptReportsFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError) && !it->is_symlink(kindError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        PackKeptReport(name);
    fs::remove(kKeptReportsFolder, error); // only when empty
}

} // namespace patcher
