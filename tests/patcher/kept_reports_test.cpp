/*
 * Tests that KeepListFiles followed by PackKeptReports packs report list files into .lps zip
 * archives in the program folder. The list files may sit in "kept reports/<time>" folders or loose
 * beside the program. Each archive is named after the report's Systemtime line, falling back to
 * the files' own time, and takes a "_2" suffix when the name is already taken. Each case writes
 * its files into a scratch folder with one fixed file time and makes that folder current. It then
 * runs the two calls and checks the folder listing, each archive's entries in kListFiles order,
 * and that existing .lps files keep their bytes. The fixture pins a German locale and the Berlin
 * zone so dates read as dd.mm.yyyy in local time.
 */
#include "patcher/kept_reports.h"

#include "tests/support/files/folder_names.h"
#include "platform/codec.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"
#include "zip_readers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// The order every archive's entries are expected in; files a source folder lacks are skipped, not
// padded.
const char* const kListFiles[] = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };

// A "match.lst" whose first line dates the report.
std::string MatchList(const std::string& systemTime)
{
    // The time line is stored Base64-encoded and CRLF-terminated, followed by one fixed second
    // line, so the code under test has to decode it to find the time.
    return platform::codec::Base64Encode("Systemtime: " + systemTime) + "\r\nZGlnZXN0\r\n";
}

// The four list files of one report below the folder ("" for the program's
// folder itself), each with a content of its own.
std::map<std::string, std::string> Report(const std::string& folder, const std::string& matchList)
{
    // An empty folder puts the names straight into the program folder, giving "match.lst" rather
    // than "/match.lst".
    const std::string prefix = folder.empty() ? "" : folder + "/";
    std::map<std::string, std::string> files { { prefix + "match.lst", matchList } };
    for (const char* name : { "processes.lst", "processes1.lst", "processes2.lst" })
        files[prefix + name] = prefix + name + " of a report\r\n";
    return files;
}

// On a key both maps hold, insert keeps the entry from a.
std::map<std::string, std::string> Joined(
    std::map<std::string, std::string> a, const std::map<std::string, std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// One scenario: the files to lay out, the names the program folder must hold afterwards, and what
// each archive must contain.
struct KeptCase {
    const char* title;
    std::map<std::string, std::string> files; // below the program's folder
    std::vector<std::string> namesAfter; // in the program's folder, sorted
    // An empty source means the archive was packed from files loose in the program folder.
    std::map<std::string, std::string> archives; // archive -> the folder its files came from
};

// Folder name in the dd.mm.yyyy_hh.mm.ss form the archive name takes, followed by ".lps".
const std::string kKept = "kept reports/15.04.2007_01.51.43";
// 10 January 2007, 13:00:10 in Berlin.
constexpr std::time_t kFilesTime = 1168430410;

const KeptCase kCases[] = {
    { "a kept report", Report(kKept, MatchList("15.04.2007 01:51:43")), { "15.04.2007_01.51.43.lps" },
        { { "15.04.2007_01.51.43.lps", kKept } } },
    { "a kept report whose name another archive has",
        Joined(Report(kKept, MatchList("15.04.2007 01:51:43")), { { "15.04.2007_01.51.43.lps", "another match" } }),
        { "15.04.2007_01.51.43.lps", "15.04.2007_01.51.43_2.lps" }, { { "15.04.2007_01.51.43_2.lps", kKept } } },
    { "list files left beside the program", Report("", MatchList("15.04.2007 02:00:00")), { "15.04.2007_02.00.00.lps" },
        { { "15.04.2007_02.00.00.lps", "" } } },
    { "list files and a kept report of the same second",
        Joined(Report("", MatchList("15.04.2007 01:51:43")), Report(kKept, MatchList("15.04.2007 01:51:43"))),
        { "15.04.2007_01.51.43.lps", "15.04.2007_01.51.43_2.lps" },
        { { "15.04.2007_01.51.43.lps", kKept }, { "15.04.2007_01.51.43_2.lps", "" } } },
    { "list files without a readable time are named after their own", Report("", "not a report\r\n"),
        { "10.01.2007_13.00.10.lps" }, { { "10.01.2007_13.00.10.lps", "" } } },
    { "a time that names no folder stays below the kept reports", Report("", MatchList("..")), { "report.lps" },
        { { "report.lps", "" } } },
    { "a kept report with one file left", { { kKept + "/match.lst", MatchList("15.04.2007 01:51:43") } },
        { "15.04.2007_01.51.43.lps" }, { { "15.04.2007_01.51.43.lps", kKept } } },
};

// Reads the time zone again when it goes, after the zone below is put back.
struct ZoneReread {
    ~ZoneReread() { ::tzset(); }
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.title;
}

class KeptReports : public testing::TestWithParam<KeptCase> {
protected:
    // Declared before the ScopedEnv members so it is destroyed after them, when TZ already holds
    // its old value again.
    ZoneReread reread_;
    testsupport::ScopedEnv locale_ { "LC_ALL", "de_DE.UTF-8" };
    testsupport::ScopedEnv zone_ { "TZ", "Europe/Berlin" };
};

TEST_P(KeptReports, ArePackedUnderTheirOwnNameOrTheNextFreeOne)
{
    // Re-reads TZ now that the fixture has set Europe/Berlin, so local times in this test are
    // Berlin times.
    const KeptCase& c = GetParam();
    ::tzset();
    ScratchFolder scratch;
    const fs::path root = scratch.path();
    for (const auto& [name, content] : c.files) {
        const fs::path file = scratch.Write(name, content);
        // Access and modification times are both set, with zero nanoseconds.
        const timespec times[2] = { { kFilesTime, 0 }, { kFilesTime, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    // The calls under test take no path, so the scratch folder becomes the current directory.
    fs::current_path(root);

    EXPECT_TRUE(patcher::KeepListFiles());
    patcher::PackKeptReports();

    // Packing must leave the current directory as it found it.
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_EQ(testsupport::FolderNames(root), c.namesAfter);
    // For each archive, the expected entries are those list files of its source folder that the
    // case wrote.
    for (const auto& [archive, source] : c.archives) {
        SCOPED_TRACE(archive);
        const auto entries = testsupport::ReadZipWithPython(root / archive);
        ASSERT_TRUE(entries);
        std::vector<std::string> expected;
        const std::string prefix = source.empty() ? "" : source + "/";
        for (const char* name : kListFiles)
            if (c.files.contains(prefix + name))
                expected.push_back(name);
        ASSERT_EQ(entries->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*entries)[i].name, expected[i]);
            EXPECT_EQ((*entries)[i].content, c.files.at(prefix + expected[i])) << expected[i];
        }
    }
    for (const auto& [name, content] : c.files) {
        // A .lps file written as input is another archive that must not be overwritten.
        if (name.ends_with(".lps")) {
            EXPECT_EQ(testsupport::ReadWholeFile(root / name), content) << name << " was replaced";
        }
    }
}

// Test names come from titles with every non-alphanumeric byte turned to '_', e.g. "a kept report"
// becomes "a_kept_report".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptReports, testing::ValuesIn(kCases), [](const testing::TestParamInfo<KeptCase>& param) {
        std::string name;
        for (const char* p = param.param.title; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
