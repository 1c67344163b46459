/*
 * Tests TZipObj and the ZipArchiveWriter it writes with, by packing files in scratch folders and
 * reading the archives back with python3's zipfile and with unzip. ZipFiles takes a name list, an
 * archive name, a level and whether to keep paths; it reports each step through OnStatusMessage
 * and progress through OnTotalProgress and OnFileProgress. It returns 0, or a code that is also
 * the message code, such as 100, 102 or 106. It may leave the current folder at the common base of
 * the list. The table of cases covers list shapes, and the single tests cover failures in
 * mid-call, non-regular files, DOS times under German local time and 64-bit sizes.
 */
#include "patcher/zip_obj.h"

#include "tests/support/files/folder_names.h"
#include "patcher/zip_archive_writer.h"
#include "platform/file_attributes.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/process/poll_until.h"
#include "zip_readers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using patcher::TZipObj;
using testsupport::ScratchFolder;

// "@" at the start of a name stands for the scratch folder's absolute path.
std::string Expand(const std::string& name, const fs::path& root)
{
    // Lets the table name absolute paths before the scratch folder exists: "@/m" becomes
    // "<scratch>/m".
    return name.starts_with('@') ? root.string() + name.substr(1) : name;
}

// One row of the table that WritesTheArchiveThatReadersAccept runs; the archive is looked for
// below the scratch folder whatever folder the call ends in.
struct ZipCase {
    const char* title;
    std::vector<std::string> files; // created below the scratch folder, content = their name
    std::vector<std::string> folders; // created empty
    std::vector<std::string> list;
    const char* archive;
    int level;
    // False stores names relative to the common base that ZipFiles finds; true stores the listed
    // paths whole, so "@/m" entries keep the absolute prefix.
    bool keepPaths;
    bool archiveExpected;
    std::vector<std::string> storedNames; // in archive order
    bool sortNames; // folder walks come in the file system's order
    const char* currentAfter; // "" = the scratch folder, where the call starts
};

// The four list files of a report, in the order the report packs them.
const std::string kReportFiles[] = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };

// The status messages of an archiver, text and code, in the order it gives
// them.
struct StatusLog {
    explicit StatusLog(TZipObj& zip)
    {
        // Replaces any earlier status handler, so a test that uses a StatusLog sets no handler of
        // its own.
        zip.OnStatusMessage = [this](TZipObj&, const std::string& text, int code) { log.emplace_back(text, code); };
    }
    std::vector<std::pair<std::string, int>> log;
};

// "archive's own name is left out" shows that the skip ignores case: OUT.zip in the list is
// dropped when the archive is out.ZIP, though on this file system they are two files. A file named
// before its folder is packed once, but named after it, twice.
const ZipCase kCases[] = {
    { "report call with four bare names", { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" }, {},
        { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" }, "15.04.2007_01.51.43.lps", 7, false, true,
        { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" }, false, "" },
    { "empty list creates nothing", {}, {}, {}, "out.zip", 7, false, false, {}, false, "" },
    { "only missing names give an empty archive", {}, {}, { "missing.txt", "@/gone/x" }, "out.zip", 7, false, true, {},
        false, "" },
    { "folder below its base, paths dropped", { "m/a.txt", "m/sub/b.txt" }, {}, { "@/m" }, "out.zip", 7, false, true,
        { "a.txt", "sub", "sub/b.txt" }, true, "m" },
    { "folder with paths kept", { "m/a.txt", "m/sub/b.txt" }, {}, { "@/m" }, "out.zip", 7, true, true,
        { "@/m/a.txt", "@/m/sub", "@/m/sub/b.txt" }, true, "" },
    { "file named twice is packed twice", { "a.txt" }, {}, { "a.txt", "a.txt" }, "out.zip", 7, false, true,
        { "a.txt", "a.txt" }, false, "" },
    { "file named before its folder is packed once", { "m/a.txt", "m/sub/b.txt" }, {}, { "@/m/a.txt", "@/m" },
        "out.zip", 7, false, true, { "a.txt", "sub", "sub/b.txt" }, true, "m" },
    { "file named after its folder is packed twice", { "m/a.txt", "m/sub/b.txt" }, {}, { "@/m", "@/m/a.txt" },
        "out.zip", 7, false, true, { "a.txt", "a.txt", "sub", "sub/b.txt" }, true, "m" },
    { "archive's own name is left out", { "a.txt", "OUT.zip" }, {}, { "a.txt", "OUT.zip" }, "out.ZIP", 7, false, true,
        { "a.txt" }, false, "" },
    { "level 0 stores", { "a.txt" }, {}, { "a.txt" }, "out.zip", 0, false, true, { "a.txt" }, false, "" },
    // The base is the listed folder itself, so its own entry keeps its full name.
    { "empty folder is an entry without data", {}, { "m/empty" }, { "@/m" }, "out.zip", 7, false, true, { "@/m/empty" },
        false, "m/empty" },
};

void PrintTo(const ZipCase& c, std::ostream* out)
{
    *out << c.title;
}

class ZipFilesTable : public testing::TestWithParam<ZipCase> { };

TEST_P(ZipFilesTable, WritesTheArchiveThatReadersAccept)
{
    const ZipCase& c = GetParam();
    ScratchFolder scratch;
    const fs::path root = scratch.path();
    for (const std::string& file : c.files)
        scratch.Write(file, "content of " + file + std::string(20000, 'x'));
    for (const std::string& folder : c.folders)
        fs::create_directories(root / folder);
    // ZipFiles resolves bare names against the current folder, so each case starts in the scratch
    // folder.
    fs::current_path(root);

    std::vector<std::string> list;
    for (const std::string& name : c.list)
        list.push_back(Expand(name, root));
    TZipObj zip;
    EXPECT_EQ(zip.ZipFiles(list, c.archive, c.level, c.keepPaths), 0);

    // Packing a folder with paths dropped moves the current folder to the common base and leaves
    // it there; the check records that side effect.
    EXPECT_EQ(fs::current_path(), *c.currentAfter ? root / c.currentAfter : root);

    const fs::path archive = root / c.archive;
    ASSERT_EQ(fs::exists(archive), c.archiveExpected);
    if (!c.archiveExpected)
        return;

    const auto entries = testsupport::ReadZipWithPython(archive);
    ASSERT_TRUE(entries) << "python3 zipfile rejects the archive";
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        names.push_back(entry.name);
    std::vector<std::string> expected;
    for (const std::string& name : c.storedNames)
        expected.push_back(Expand(name, root));
    // Entries from a folder walk come in the file system's order, so only those cases are sorted
    // before comparing.
    if (c.sortNames)
        std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);

    for (const auto& entry : *entries) {
        // Folders are known by the names the cases use ("sub" and "empty"), since the reader gives
        // no separate folder flag here.
        const bool folder = entry.name == "sub" || entry.name.ends_with("/sub") || entry.name.ends_with("/empty");
        // Zip method 0 is stored and 8 is deflated: level 0 must store, and any other level must
        // deflate.
        EXPECT_EQ(entry.method, c.level == 0 ? 0 : 8) << entry.name;
        // Folder entries carry the DOS folder attribute 0x10 and no data; files carry the archive
        // bit 0x20.
        EXPECT_EQ(entry.externalAttributes, folder ? 0x10u : 0x20u) << entry.name;
        if (!folder)
            EXPECT_EQ(entry.content.substr(0, 11), "content of ") << entry.name;
        else
            EXPECT_TRUE(entry.content.empty()) << entry.name;
    }

    const auto unzip = testsupport::TestZipWithUnzip(archive);
    // unzip does not pass an archive without entries and says "zipfile is empty" instead, so that
    // text stands for success here.
    if (entries->empty())
        EXPECT_NE(unzip.output.find("zipfile is empty"), std::string::npos) << unzip.output;
    else
        EXPECT_TRUE(unzip.passed) << unzip.output;
}

// gtest takes only letters, digits and '_' in test names, so every other character of the title
// becomes '_'.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFilesTable, testing::ValuesIn(kCases), [](const testing::TestParamInfo<ZipCase>& param) {
        std::string name;
        for (const char* p = param.param.title; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Local time is German time for the test's duration.
class BerlinTime {
public:
    BerlinTime()
    {
        // TZ is kept as it was, or noted as absent, so the destructor can put it back and later
        // tests get their own local time.
        if (const char* tz = std::getenv("TZ"))
            previous_ = tz;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    ~BerlinTime()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous_;
};

void SetModified(const fs::path& file, std::time_t utcSeconds)
{
    // Sets the access time and the last-write time to the same second.
    const timespec times[2] = { { utcSeconds, 0 }, { utcSeconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Last-write moments and the DOS date and time that German local time gives
// them (summer and winter time; the seconds halved, rounding down).
struct DosTimeCase {
    std::time_t utc;
    std::uint32_t dos;
};
// The summer and winter cases check that the one-hour offset of CET and the two-hour offset of
// CEST both come from local time, not UTC.
constexpr DosTimeCase kBerlinDosTimes[] = {
    { 1176594703, 0x368F0E75 }, // 2007-04-14 23:51:43 UTC = 15.04.2007 01:51:43 CEST
    { 1168430410, 0x362A6805 }, // 2007-01-10 12:00:10 UTC = 10.01.2007 13:00:10 CET
};

TEST(ZipObj, EntriesCarryLocalTimeAndAttributes)
{
    BerlinTime berlin;
    for (const DosTimeCase& c : kBerlinDosTimes) {
        ScratchFolder scratch;
        const fs::path file = scratch.Write("match.lst", "line\r\n");
        const fs::path hidden = scratch.Write("processes.lst", "");
        // Hidden plus archive must come out as external attributes 0x22, the two bits combined.
        ASSERT_TRUE(platform::SetFileAttributes(hidden, platform::AttrHidden | platform::AttrArchive));
        SetModified(file, c.utc);
        fs::current_path(scratch.path());

        std::vector<std::string> list { "match.lst", "processes.lst" };
        TZipObj zip;
        ASSERT_EQ(zip.ZipFiles(list, "out.lps", 7, false), 0);

        const auto entries = testsupport::ReadZipWithPython(scratch.path() / "out.lps");
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 2u);
        EXPECT_EQ((*entries)[0].dosDateTime, c.dos) << std::hex << (*entries)[0].dosDateTime;
        EXPECT_EQ((*entries)[0].content, "line\r\n");
        // The empty file is stored with size 0 and keeps the hidden bit it was given.
        EXPECT_EQ((*entries)[1].externalAttributes, 0x22u);
        EXPECT_EQ((*entries)[1].size, 0u);
    }
}

TEST(ZipObj, FileThatVanishesBeforeItsTurnEndsTheCallUnfinished)
{
    ScratchFolder scratch;
    for (const std::string& name : kReportFiles)
        scratch.Write(name, name);
    fs::current_path(scratch.path());

    TZipObj zip;
    std::vector<std::pair<std::string, int>> messages;
    zip.OnStatusMessage = [&](TZipObj& sender, const std::string& text, int code) {
        EXPECT_EQ(&sender, &zip);
        messages.emplace_back(text, code);
        // Deleting the third file while the second is being added makes opening it fail with 102,
        // after its own "Adding" message has already gone out.
        if (text == "Adding file processes.lst to out.lps ...")
            fs::remove(scratch.path() / "processes1.lst");
    };
    std::vector<std::string> list(std::begin(kReportFiles), std::end(kReportFiles));
    EXPECT_EQ(zip.ZipFiles(list, "out.lps", 7, false), 102);

    const std::vector<std::pair<std::string, int>> expected {
        { "Opening output file out.lps ...", 0 },
        { "Adding file match.lst to out.lps ...", 0 },
        { "Adding file processes.lst to out.lps ...", 0 },
        { "Adding file processes1.lst to out.lps ...", 0 },
        { "Error opening processes1.lst for reading!", 102 },
    };
    // No success message follows the error, and the partly written archive is removed rather than
    // left behind under any name.
    EXPECT_EQ(messages, expected);
    // Nothing of the unfinished archive is left, under its name or another.
    EXPECT_EQ(testsupport::FolderNames(scratch.path()),
        (std::vector<std::string> { "match.lst", "processes.lst", "processes2.lst" }));
}

TEST(ZipObj, AnArchiveIsNeverReplaced)
{
    struct Case {
        const char* title;
        void (*take)(const fs::path& name);
    };
    // A file, a folder and a dangling link each block the name; even the link, which leads
    // nowhere, must not be followed or replaced.
    const Case cases[] = {
        { "by a file", [](const fs::path& name) { testsupport::WriteWholeFile(name, "an earlier report"); } },
        { "by a folder", [](const fs::path& name) { fs::create_directory(name); } },
        { "by a link to nowhere", [](const fs::path& name) { fs::create_symlink("elsewhere.lps", name); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ScratchFolder scratch;
        scratch.Write("a.txt", "a");
        fs::current_path(scratch.path());
        const fs::path taken = scratch.path() / "out.lps";
        c.take(taken);
        const std::vector<std::string> before = testsupport::FolderNames(scratch.path());

        TZipObj zip;
        const StatusLog messages(zip);
        std::vector<std::string> list { "a.txt" };
        EXPECT_EQ(zip.ZipFiles(list, "out.lps", 7, false), 100);
        ASSERT_FALSE(messages.log.empty());
        EXPECT_EQ(messages.log.back(), std::make_pair(std::string("Error opening output file out.lps!"), 100));
        // A failed open leaves the folder's list of entries exactly as before: nothing added,
        // nothing removed.
        EXPECT_EQ(testsupport::FolderNames(scratch.path()), before);
        // symlink_status does not follow the link, so only the "by a file" case has content to
        // check.
        if (fs::is_regular_file(fs::symlink_status(taken))) {
            EXPECT_EQ(testsupport::ReadWholeFile(taken), "an earlier report");
        }
    }
}

TEST(ZipObj, ANameTakenWhileTheArchiveIsWrittenStaysAsItIs)
{
    ScratchFolder scratch;
    scratch.Write("a.txt", "a");
    fs::current_path(scratch.path());
    TZipObj zip;
    std::vector<std::pair<std::string, int>> messages;
    zip.OnStatusMessage = [&](TZipObj&, const std::string& text, int code) {
        messages.emplace_back(text, code);
        // The name is taken after the output was opened but before it is closed, so the failure
        // comes only at closing, with 106.
        if (code == 0 && text.starts_with("Adding file"))
            testsupport::WriteWholeFile(scratch.path() / "out.lps", "written meanwhile");
    };
    std::vector<std::string> list { "a.txt" };
    EXPECT_EQ(zip.ZipFiles(list, "out.lps", 7, false), 106);
    EXPECT_EQ(messages.back(), std::make_pair(std::string("Error closing output file out.lps!"), 106));
    // The file written meanwhile keeps its content, and no archive is left under any other name.
    EXPECT_EQ(testsupport::ReadWholeFile(scratch.path() / "out.lps"), "written meanwhile");
    EXPECT_EQ(testsupport::FolderNames(scratch.path()), (std::vector<std::string> { "a.txt", "out.lps" }));
}

// Runs the call in a child process, so that a call that blocks for ever ends
// the test as a failure rather than hanging it: the result code, or none
// when the call has not returned within the wait.
std::optional<int> ZipFilesInChild(std::vector<std::string> list, const std::string& archive)
{
    // The child builds its own TZipObj and exits with the call's result code; codes up to 106 fit
    // in the 8 bits of an exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        TZipObj zip;
        ::_exit(zip.ZipFiles(list, archive, 7, false));
    }
    int status = 0;
    // Polls without blocking for up to 120 seconds; after that the child is killed and reaped, so
    // no zombie is left.
    if (!testsupport::PollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(120))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return std::nullopt;
    }
    // A child that died from a signal counts as no result, the same as one that never returned.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// A listening socket bound to the name, closed again: its entry stays.
void MakeSocket(const fs::path& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path before strcpy copies it there.
    ASSERT_LT(name.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, name.c_str());
    // Binding a Unix socket to a path creates a socket entry in the file system, and that entry
    // stays after close.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(ZipObj, OnlyFoldersAndRegularFilesArePacked)
{
    ScratchFolder scratch;
    const fs::path root = scratch.path();
    scratch.Write("m/a.txt", "content of a");
    scratch.Write("m/sub/b.txt", "content of b");
    // Opening a FIFO for reading blocks until a writer comes, which is why this call runs in a
    // child process with a time limit.
    ASSERT_EQ(::mkfifo((root / "m/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "named-pipe").c_str(), 0600), 0);
    MakeSocket(root / "m/socket");
    // Links to a device that never ends and to nothing.
    fs::create_symlink("/dev/zero", root / "m/zero");
    fs::create_symlink(root / "m/missing", root / "m/dangling");
    fs::current_path(root);

    // The pipe named directly first: it would give the base folder too.
    EXPECT_EQ(
        ZipFilesInChild({ (root / "named-pipe").string(), (root / "m").string() }, (root / "out.zip").string()), 0)
        << "the archiver blocked or failed";

    const auto entries = testsupport::ReadZipWithPython(root / "out.zip");
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    // Only the regular files and the real subfolder are packed: pipes, the socket and both links
    // are left out without an error.
    EXPECT_EQ(names, (std::vector<std::string> { "a.txt", "sub", "sub/b.txt" }));
}

// The offsets of the local file headers of an archive's bytes.
std::vector<std::size_t> LocalHeaders(const std::string& bytes)
{
    std::vector<std::size_t> offsets;
    // Searches for the local file header signature; the entry data here is all 'd' bytes and
    // cannot contain it by chance.
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
        offsets.push_back(at);
    return offsets;
}

std::uint16_t Le16(const std::string& bytes, std::size_t at)
{
    // Reads a little-endian 16-bit value; at() throws if the offset runs past the end.
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

// A file of 4 GiB or more is not needed to see the form of its entry: the
// entry is opened for the size it is to have.
TEST(ZipArchiveWriter, AnEntryOpenedForALargeFileHas64BitSizesInItsLocalHeader)
{
    ScratchFolder scratch;
    const fs::path archive = scratch.path() / "out.zip";
    const std::string data(1000, 'd');
    {
        patcher::ZipArchiveWriter writer;
        ASSERT_TRUE(writer.Create(archive.string()));
        for (const auto& [name, size] :
            { std::pair<std::string, std::uint64_t> { "small.txt", data.size() }, { "large.bin", 5ull << 30 } }) {
            ASSERT_TRUE(writer.OpenEntry(name, 0x368F0E75, 0x20, 7, size));
            ASSERT_TRUE(writer.Write(data));
            ASSERT_TRUE(writer.CloseEntry());
        }
        ASSERT_TRUE(writer.Finish());
    }
    const std::string bytes = testsupport::ReadWholeFile(archive);
    const std::vector<std::size_t> headers = LocalHeaders(bytes);
    ASSERT_EQ(headers.size(), 2u);
    // Extra field length at 28, the extra field after the 30-byte header and
    // the name: none for the small file, the 64-bit sizes (id 1) for the large.
    EXPECT_EQ(Le16(bytes, headers[0] + 28), 0u);
    // 20 bytes: 2 for the id, 2 for the length and two 8-byte sizes.
    EXPECT_EQ(Le16(bytes, headers[1] + 28), 20u);
    EXPECT_EQ(Le16(bytes, headers[1] + 30 + std::string("large.bin").size()), 1u);

    const auto entries = testsupport::ReadZipWithPython(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // Though it was opened for 5 GiB, the entry reads back as the 1000 bytes written, and unzip
    // accepts the archive.
    EXPECT_EQ((*entries)[1].content, data);
    const auto unzip = testsupport::TestZipWithUnzip(archive);
    EXPECT_TRUE(unzip.passed) << unzip.output;
}

// Left out of the default run: it packs two sparse files of 4 GiB, a minute
// or more. Run it with
//   report_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_*4GiB*'
TEST(ZipObj, DISABLED_FilesAround4GiBGiveArchivesThatReadersRead)
{
    // The first size that needs 64-bit sizes, and one past 4 GiB.
    for (const std::uint64_t size : { 0xFFFFFFFFull, 0x100000001ull }) {
        SCOPED_TRACE(size);
        ScratchFolder scratch;
        // resize_file makes a sparse file, so the test needs little real disk space.
        const fs::path big = scratch.Write("big.bin", "");
        fs::resize_file(big, size);
        {
            // Writing "end" into the last 3 bytes gives the tail real data, so a size or offset
            // cut to 32 bits would show as wrong content.
            std::fstream end(big, std::ios::in | std::ios::out | std::ios::binary);
            end.seekp(static_cast<std::streamoff>(size - 3));
            end << "end";
        }
        scratch.Write("small.txt", "after the big one");
        fs::current_path(scratch.path());

        TZipObj zip;
        const StatusLog messages(zip);
        std::vector<std::string> list { "big.bin", "small.txt" };
        ASSERT_EQ(zip.ZipFiles(list, "out.zip", 7, false), 0);
        EXPECT_EQ(messages.log.back().first, "Archive file out.zip successfully created.");

        const auto unzip = testsupport::TestZipWithUnzip(scratch.path() / "out.zip");
        EXPECT_TRUE(unzip.passed) << unzip.output;
        const auto entries = testsupport::ReadZipWithPython(scratch.path() / "out.zip", /*withContent=*/false);
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 2u);
        EXPECT_EQ((*entries)[0].size, size);
        // "after the big one" is 17 bytes; it is read correctly only if the offset past the big
        // entry is right.
        EXPECT_EQ((*entries)[1].size, 17u);
    }
}

TEST(ZipObj, ArchiveThatCannotBeCreatedGives100)
{
    ScratchFolder scratch;
    scratch.Write("a.txt", "a");
    fs::current_path(scratch.path());
    TZipObj zip;
    const StatusLog messages(zip);
    std::vector<std::string> list { "a.txt" };
    // The slashes make the name point into a folder that does not exist, so the output cannot be
    // opened.
    EXPECT_EQ(zip.ZipFiles(list, "04/15/2007_01.51.43.lps", 7, false), 100);
    // Two messages: "Opening output file ..." with code 0, then the error.
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1], std::make_pair(std::string("Error opening output file 04/15/2007_01.51.43.lps!"), 100));
}

TEST(ZipObj, PercentagesStartFromZeroOnEachCall)
{
    ScratchFolder scratch;
    // 3 blocks of 8192 and 100 bytes more, so progress is reported once per 8192-byte block read.
    scratch.Write("big.bin", std::string(3 * 8192 + 100, 'b'));
    scratch.Write("small.bin", std::string(100, 's'));
    fs::current_path(scratch.path());

    TZipObj zip;
    std::vector<int> total;
    std::vector<int> file;
    zip.OnTotalProgress = [&](TZipObj&, int percent) { total.push_back(percent); };
    zip.OnFileProgress = [&](TZipObj&, int percent) { file.push_back(percent); };
    for (int call = 0; call < 2; ++call) {
        total.clear();
        file.clear();
        std::vector<std::string> list { "big.bin", "small.bin" };
        // The same object is used twice; a second call that reused the first call's counts would
        // show totals above 100 or sizes of 49552.
        ASSERT_EQ(zip.ZipFiles(list, "out" + std::to_string(call) + ".zip", 7, false), 0);
        // 24676 + 100 bytes in blocks of 8192: 8192, 16384, 24576, 24676, then 24776.
        EXPECT_EQ(total, (std::vector<int> { 33, 66, 99, 99, 100, 100 })) << "call " << call;
        // The big file goes 0, 33, 66, 99 by its own size of 24676, then 100 twice; the small file
        // goes 0, 100, 100.
        EXPECT_EQ(file, (std::vector<int> { 0, 33, 66, 99, 100, 100, 0, 100, 100 })) << "call " << call;
        EXPECT_EQ(zip.TotalSize, 24776);
        EXPECT_EQ(zip.TotalDone, 24776);
    }
}

TEST(ZipObj, MessageTableByCode)
{
    const std::map<int, std::string> expected {
        { 100, "Error opening output file %s!" },
        { 106, "Error closing output file %s!" },
        { 107, "Cannot open archive file %s !" },
        { 112, "File %s not found in the zipfile!" },
        { 200, "Adding file %s to %s ..." },
        { 202, "Archive file %s successfully created." },
        { 205, "Please confirm" },
        { 207, "Extracting file: %s..." },
        { 0, "Unknown error occured!" },
        { 113, "Unknown error occured!" },
    };
    TZipObj zip;
    // 22 message texts. An unknown code such as 0 or 113 gets "Unknown error occured!".
    EXPECT_EQ(zip.Messages.size(), 22u);
    for (const auto& [code, text] : expected)
        EXPECT_EQ(zip.GetMessageText(code), text) << code;
    // With the table cut to 5 entries, the text for 106 is empty, not the unknown-error text.
    zip.Messages.resize(5);
    EXPECT_EQ(zip.GetMessageText(106), "");
}

TEST(ZipObj, CommonBaseOfPreparedList)
{
    ScratchFolder scratch;
    scratch.Write("m/a.txt", "a");
    scratch.Write("m/sub/b.txt", "b");
    scratch.Write("n/c.txt", "c");
    const std::string root = scratch.path().string();
    struct Case {
        std::vector<std::string> list;
        std::string base;
    };
    // A single relative file gives its folder; absolute files give their deepest shared folder; a
    // bare name or a missing name gives an empty base.
    const Case cases[] = {
        { { "m/a.txt" }, "m" },
        { { root + "/m/sub/b.txt", root + "/m/a.txt" }, root + "/m" },
        { { root + "/m/sub" }, root + "/m/sub" },
        { { root + "/m/", root + "/n/c.txt" }, root },
        { { "a.txt" }, "" },
        { { "missing" }, "" },
    };
    fs::current_path(scratch.path());
    TZipObj zip;
    for (const Case& c : cases) {
        std::vector<std::string> list = c.list;
        EXPECT_EQ(zip.PrepareFileList(list), c.base) << c.list.front();
    }
    EXPECT_TRUE(zip.HaveCommonBase({ "/m/a", "/m/b" }, "/m/"));
    // The base comparison is case-sensitive, and an empty base never counts as common.
    EXPECT_FALSE(zip.HaveCommonBase({ "/m/a", "/M/b" }, "/m"));
    EXPECT_FALSE(zip.HaveCommonBase({ "a", "b" }, ""));
}

TEST(ZipObj, SizeTimeAndFolderLookups)
{
    ScratchFolder scratch;
    scratch.Write("f.bin", std::string(1234, 'f'));
    fs::create_directories(scratch.path() / "dir");
    TZipObj zip;
    const std::string root = scratch.path().string();
    EXPECT_EQ(zip.GetFileSizeOf(root + "/f.bin"), 1234);
    // A missing file and a folder both count as size 0.
    EXPECT_EQ(zip.GetFileSizeOf(root + "/missing"), 0);
    EXPECT_EQ(zip.GetFileSizeOf(root + "/dir"), 0);
    // Duplicates are counted each time and the missing file adds nothing: 1234 + 0 + 1234 = 2468.
    EXPECT_EQ(zip.GetTotalSize({ root + "/f.bin", root + "/missing", root + "/f.bin" }), 2468);
    // A trailing slash still names the folder.
    EXPECT_TRUE(zip.IsFolder(root + "/dir"));
    EXPECT_TRUE(zip.IsFolder(root + "/dir/"));
    EXPECT_FALSE(zip.IsFolder(root + "/f.bin"));
    EXPECT_FALSE(zip.IsFolder(root + "/missing"));
    BerlinTime berlin;
    SetModified(root + "/f.bin", kBerlinDosTimes[0].utc);
    std::uint32_t dos = 0xDEADBEEF;
    // On failure the output is left as it was, which the sentinel value shows.
    EXPECT_FALSE(zip.GetFileDosTime(root + "/missing", dos));
    EXPECT_EQ(dos, 0xDEADBEEFu);
    EXPECT_TRUE(zip.GetFileDosTime(root + "/f.bin", dos));
    EXPECT_EQ(dos, kBerlinDosTimes[0].dos);
}

} // namespace
