#include "lagmonitor/measure/log_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lagmonitor/core/coder_decoder.h"
#include "log_fixture.h"
#include "platform/codec.h"

namespace lagmonitor {
namespace {

using test::LogFolderTest;
using test::TempLogLines;

TEST(Encryption, ScramblesTheThreeDigitCodesOfEveryByte)
{
    std::string stored;
    ScrambleText("115058032086101114115105111110058032049046056", true, 0, stored);
    EXPECT_EQ(encryption("s: Version: 1.8"), stored);
    EXPECT_EQ(DecodeStoredLine(encryption("f: \xE4.exe - ")), "f: \xE4.exe - ");
    EXPECT_EQ(encryption(""), "");
}

using LogWriterTest = LogFolderTest;

TEST_F(LogWriterTest, StampsEveryLineButStatusLinesAndCreatesTheLogWhenMissing)
{
    LogWriter writer = Writer();
    EXPECT_FALSE(writer.TempLogExists());
    writer.addtofile("Version: 1.8", "s: ");
    writer.addtofile("72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms", "p: ");
    clocktime = "12:00:06";
    writer.addtofile("", "b: ");
    writer.addtofile("not a status line", "S: ");
    EXPECT_EQ(TempLogLines(TempLog()),
        (std::vector<std::string> {
            "s: Version: 1.8",
            "p: 12:00:05 - 72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms",
            "b: 12:00:06 - ",
            "S: 12:00:06 - not a status line",
        }));
    EXPECT_EQ(testsupport::ReadWholeFile(TempLog()).find_first_not_of(
                  "%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n"),
        std::string::npos);
}

TEST_F(LogWriterTest, LineThatCannotBeWrittenRaisesAndTheNextTriesAgain)
{
    std::filesystem::remove(system_);
    LogWriter writer = Writer();
    EXPECT_THROW(writer.addtofile("Version: 1.8", "s: "), LogFileError);
    std::filesystem::create_directories(system_);
    writer.addtofile("Mode: default", "s: ");
    EXPECT_EQ(TempLogLines(TempLog()), std::vector<std::string> { "s: Mode: default" });
}

// The digest line holds the MD5 of the log's bytes up to the status line's CR LF.
void ExpectDigestOfBytesBefore(const std::string& log_bytes)
{
    const std::size_t last_line = log_bytes.rfind("\r\n", log_bytes.size() - 3) + 2;
    const std::optional<std::string> digest_line
        = DecodeStoredLine(log_bytes.substr(last_line, log_bytes.size() - last_line - 2));
    ASSERT_TRUE(digest_line);
    const platform::codec::Md5Digest expected = platform::codec::Md5(std::string_view(log_bytes).substr(0, last_line));
    EXPECT_EQ(digest_line->substr(digest_line->size() - 32), DigestText(expected));
}

TEST_F(LogWriterTest, CloseAppendsStatusAndDigestEncryptsAndDeletesTheTemporaryLog)
{
    LogWriter writer = Writer();
    writer.logfilename = "12345_1.pgr";
    writer.addtofile("Log start - 14.03.2007 19:00:00", "s: ");
    writer.addtofile("A.exe - b.exe - ", "f: ");
    clocktime = "12:30:00";
    writer.closelog("close", Hooks());

    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(std::filesystem::exists(TempLog()));
    EXPECT_EQ(test::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" });
    const std::vector<std::string> lines = ReadLogFile("12345_1.pgr", test::kTestPassword);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "s: Log start - 14.03.2007 19:00:00");
    EXPECT_EQ(lines[2], "s: Log finished - 14.03.2007 19:22:05");
    EXPECT_EQ(lines[3].substr(0, 14), "h: 12:30:00 - ");
    ExpectDigestOfBytesBefore(DecryptLog(testsupport::ReadWholeFile("12345_1.pgr"), test::kTestPassword));
}

TEST_F(LogWriterTest, StatusWordOfEachWayToClose)
{
    const struct {
        const char* word;
        const char* status_line;
    } cases[] = {
        { "close", "s: Log finished - 14.03.2007 19:22:05" },
        { "abort", "s: Log aborted - 14.03.2007 19:22:05" },
        { "other", "s: Log  - 14.03.2007 19:22:05" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        LogWriter writer = Writer();
        writer.logfilename = std::string(c.word) + "_1.pgr";
        writer.addtofile("Version: 1.8", "s: ");
        writer.closelog(c.word, Hooks());
        EXPECT_EQ(ReadLogFile(writer.logfilename, test::kTestPassword).at(1), c.status_line);
    }
}

TEST_F(LogWriterTest, NextLogNameSkipsEveryTakenName)
{
    const struct {
        std::vector<std::string> taken;
        std::string name;
        std::string next;
    } cases[] = {
        { {}, "12345_1.pgr", "12345_1.pgr" },
        { { "12345_1.pgr", "12345_2.pgr" }, "12345_1.pgr", "12345_3.pgr" },
        { { "12345_9.pgr" }, "12345_9.pgr", "12345_10.pgr" },
        { { "12345_1.pgr", "12345_3.pgr" }, "12345_1.pgr", "12345_2.pgr" },
        { { "log1.pgr" }, "log1.pgr", "log2.pgr" },
        { { "7_99.pgr/" }, "7_99.pgr", "7_100.pgr" }, // a folder takes the name too
        { { "7_1.pgr", "7_2.pgr" }, "7_2.pgr", "7_3.pgr" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFolder folder;
        for (const std::string& name : c.taken) {
            if (name.back() == '/')
                std::filesystem::create_directory(folder.File(name.substr(0, name.size() - 1)));
            else
                testsupport::WriteWholeFile(folder.File(name), "x");
        }
        EXPECT_EQ(nextlogname(c.name, folder.File("")), c.next);
    }
}

TEST_F(LogWriterTest, CloseNeverOverwritesAnExistingLog)
{
    testsupport::WriteWholeFile("12345_1.pgr", "first");
    testsupport::WriteWholeFile("12345_2.pgr", "second");
    LogWriter writer = Writer();
    writer.logfilename = "12345_1.pgr";
    writer.addtofile("Version: 1.8", "s: ");
    writer.closelog("abort", Hooks());
    EXPECT_EQ(writer.logfilename, "12345_3.pgr");
    EXPECT_EQ(testsupport::ReadWholeFile("12345_1.pgr"), "first");
    EXPECT_EQ(testsupport::ReadWholeFile("12345_2.pgr"), "second");
    EXPECT_EQ(ReadLogFile("12345_3.pgr", test::kTestPassword).at(0), "s: Version: 1.8");
}

TEST_F(LogWriterTest, CloseWithoutTemporaryLogTouchesNoFile)
{
    testsupport::WriteWholeFile("log1.pgr", "earlier");
    const auto before = std::filesystem::last_write_time("log1.pgr");
    LogWriter writer = Writer();
    writer.closelog("close", Hooks());
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(test::FolderNames(current_), std::vector<std::string> { "log1.pgr" });
    EXPECT_TRUE(test::FolderNames(system_).empty());
    EXPECT_EQ(std::filesystem::last_write_time("log1.pgr"), before);
    EXPECT_EQ(writer.logfilename, "log1.pgr");
}

TEST_F(LogWriterTest, LeftOverTemporaryLogIsClosedIntoTheFirstFreeLogName)
{
    {
        LogWriter earlier = Writer();
        earlier.addtofile("Log start - 14.03.2007 19:00:00", "s: ");
    }
    testsupport::WriteWholeFile("log1.pgr", "earlier");
    LogWriter writer = Writer();
    writer.closelog("close", Hooks());
    EXPECT_EQ(writer.logfilename, "log2.pgr");
    EXPECT_EQ(ReadLogFile("log2.pgr", test::kTestPassword).at(1), "s: Log finished - 14.03.2007 19:22:05");
}

// Without a date-time text from the time servers the log is not closed: no
// final line, no digest, no log file, the temporary log byte for byte as it
// was, so the next start resumes it.
TEST_F(LogWriterTest, CloseWithoutTheClockLeavesTheTemporaryLogAsItWas)
{
    LogWriter writer = Writer();
    writer.logfilename = "12345_1.pgr";
    writer.addtofile("Version: 1.8", "s: ");
    const std::string before = testsupport::ReadWholeFile(TempLog());
    const LogWriter::ClosingHooks noClock { [] { return std::optional<std::string>(); }, [this] { ++stops; } };
    for (const char* word : { "close", "abort" }) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(writer.closelog(word, noClock));
        EXPECT_EQ(testsupport::ReadWholeFile(TempLog()), before);
        EXPECT_TRUE(test::FolderNames(current_).empty());
        EXPECT_EQ(writer.logfilename, "12345_1.pgr");
    }
    EXPECT_TRUE(writer.closelog("close", Hooks()));
    EXPECT_EQ(ReadLogFile("12345_1.pgr", test::kTestPassword).at(1), "s: Log finished - 14.03.2007 19:22:05");
}

TEST_F(LogWriterTest, FailedCloseKeepsTheTemporaryLogAndTheNextCloseAppendsAnotherPair)
{
    LogWriter writer = Writer();
    writer.logfilename = "12345_1.pgr";
    writer.addtofile("Version: 1.8", "s: ");
    // A current folder that is gone: no file can be created in it, not even by root.
    const std::filesystem::path gone = folder_.File("gone");
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);

    EXPECT_THROW(writer.closelog("close", Hooks()), LogFileError);
    clocktime = "12:00:09";
    EXPECT_THROW(writer.closelog("close", Hooks()), LogFileError);
    std::vector<std::string> lines = TempLogLines(TempLog());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "s: Log finished - 14.03.2007 19:22:05");
    EXPECT_EQ(lines[2].substr(0, 14), "h: 12:00:05 - ");
    EXPECT_EQ(lines[3], "s: Log finished - 14.03.2007 19:22:05");
    EXPECT_EQ(lines[4].substr(0, 14), "h: 12:00:09 - ");

    // A folder that takes files again: the log holds both pairs, and no
    // cut-short file was left under any name.
    std::filesystem::current_path(current_);
    writer.closelog("close", Hooks());
    EXPECT_EQ(test::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" });
    EXPECT_EQ(ReadLogFile("12345_1.pgr", test::kTestPassword).size(), 7u);
    EXPECT_FALSE(std::filesystem::exists(TempLog()));
}

TEST_F(LogWriterTest, TemporaryLogThatCannotBeReadForItsDigestFailsTheClose)
{
    // Someone who may append to the log but not read it: the close stops
    // before the digest line, keeps the log and writes no log file.
    LogWriter first = Writer();
    first.addtofile("Version: 1.8", "s: ");
    ASSERT_EQ(::chmod(TempLog().c_str(), 0602), 0);
    ASSERT_EQ(::chmod(current_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder_.File("").c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        LogWriter writer = Writer();
        try {
            writer.closelog("close", Hooks());
        } catch (const LogFileError&) {
            ::_exit(std::filesystem::exists(writer.logfilename) ? 4 : 0);
        }
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempLogLines(TempLog()),
        (std::vector<std::string> { "s: Version: 1.8", "s: Log finished - 14.03.2007 19:22:05" }));
    EXPECT_TRUE(test::FolderNames(current_).empty());
}

// A write that fails part-way (a full disk, the file size limit) leaves the
// temporary log as it was, byte for byte, and the error goes to the caller;
// the next line then reads back as itself. Each case runs in a child of its
// own: the limit and the private mount stay there.
TEST_F(LogWriterTest, ALineCutShortByAFailedWriteIsTakenBack)
{
    enum class Fault { FileSizeLimit, FullDisk };
    struct Case {
        const char* name;
        Fault fault;
    };
    const std::string longMessage(2500, 'x'); // more than a page of stored line
    for (const Case& c : { Case { "file size limit", Fault::FileSizeLimit }, Case { "full disk", Fault::FullDisk } }) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path disk = folder_.File(std::string("disk-") + c.name);
        std::filesystem::create_directories(disk);
        const std::filesystem::path log = disk / kTempLogName;
        const std::filesystem::path filler = disk / "filler";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.fault == Fault::FullDisk
                && (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0))
                ::_exit(2);
            LogWriter writer(
                log, [] { return std::string("12:00:05"); }, test::kTestPassword);
            writer.addtofile("Version: 1.8", "s: ");
            writer.addtofile("72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms", "p: ");
            const std::string before = testsupport::ReadWholeFile(log);

            rlimit unlimited {};
            ::getrlimit(RLIMIT_FSIZE, &unlimited);
            if (c.fault == Fault::FileSizeLimit) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit { before.size() + 100, unlimited.rlim_max };
                ::setrlimit(RLIMIT_FSIZE, &limit);
            } else {
                const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
                const std::string chunk(4096, 'f');
                while (::write(fd, chunk.data(), chunk.size()) > 0) { }
                while (::write(fd, chunk.data(), 1) > 0) { }
                ::close(fd);
            }
            try {
                writer.addtofile(longMessage, "f: ");
                ::_exit(10);
            } catch (const LogFileError&) {
            }
            if (testsupport::ReadWholeFile(log) != before)
                ::_exit(11);

            if (c.fault == Fault::FileSizeLimit)
                ::setrlimit(RLIMIT_FSIZE, &unlimited);
            else
                std::filesystem::remove(filler);
            try {
                writer.addtofile("Match-ID: 4711", "s: ");
            } catch (const LogFileError&) {
                ::_exit(12);
            }
            const std::vector<std::string> expected { "s: Version: 1.8",
                "p: 12:00:05 - 72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms", "s: Match-ID: 4711" };
            ::_exit(TempLogLines(log.string()) == expected ? 0 : 13);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 2: no private tmpfs; 10: the cut write reported success; 11: the
        // log's bytes changed; 12: the next line failed; 13: the log reads wrong.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
} // namespace lagmonitor
