#include "lagmonitor/measure/log_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    EXPECT_EQ(testsupport::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" });
    const std::vector<std::string> lines = ReadLogFile("12345_1.pgr", test::kTestPassword);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "s: Log start - 14.03.2007 19:00:00");
    EXPECT_EQ(lines[2], "s: Log finished - 14.03.2007 19:22:05");
    EXPECT_EQ(lines[3].substr(0, 14), "h: 12:30:00 - ");
    ExpectDigestOfBytesBefore(DecryptLog(testsupport::ReadWholeFile("12345_1.pgr"), test::kTestPassword));
}

// Whoever chose a line's text (a program's name, a web page, a time server's
// answer), no byte of it ends the line or steers the terminal that shows it:
// each byte below 0x20 and 0x7F reads back as "?", in the message, the clock
// stamp and the final line's date alike, and each call stays one line.
TEST_F(LogWriterTest, EveryByteThatCouldEndALineOrSteerATerminalReadsBackAsAQuestionMark)
{
    const struct {
        const char* prefix;
        std::string clock;
        std::string message;
        std::string line;
    } cases[] = {
        { "f: ", "12:00:05", "AAA.exe\r\np: 11:45:10 - 72 bytes from 203.0.113.7\r\nf: 11:45:10 - explorer.exe - ",
            "f: 12:00:05 - AAA.exe??p: 11:45:10 - 72 bytes from 203.0.113.7??f: 11:45:10 - explorer.exe - " },
        { "s: ", "", "Own Internet IP: 10.3.0.1\rs: Log finished", "s: Own Internet IP: 10.3.0.1?s: Log finished" },
        { "f: ", "12:00:05", "\x1b[8mhidden.exe - \t\x7f\x01\x1f - ", "f: 12:00:05 - ?[8mhidden.exe - ???? - " },
        { "p: ", "12:00\n:05", "72 bytes", "p: 12:00?:05 - 72 bytes" }, { "s: ", "", std::string("a\0b", 3), "s: a?b" },
        { "b: ", "12:00:05", "\x20\x7e\x80\xe4\xff", "b: 12:00:05 - \x20\x7e\x80\xe4\xff" }, // the rest stays
    };
    LogWriter writer = Writer();
    writer.logfilename = "12345_1.pgr";
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        clocktime = c.clock;
        writer.addtofile(c.message, c.prefix);
        expected.push_back(c.line);
    }
    EXPECT_EQ(TempLogLines(TempLog()), expected);

    clocktime = "12:30:00";
    actualtime = "14.03.2007\r\nh: 19:22:05";
    writer.closelog("close", Hooks());
    const std::vector<std::string> lines = ReadLogFile("12345_1.pgr", test::kTestPassword);
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_EQ(lines[expected.size()], "s: Log finished - 14.03.2007??h: 19:22:05");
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
    EXPECT_EQ(testsupport::FolderNames(current_), std::vector<std::string> { "log1.pgr" });
    EXPECT_TRUE(testsupport::FolderNames(system_).empty());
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
        EXPECT_TRUE(testsupport::FolderNames(current_).empty());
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
    EXPECT_EQ(testsupport::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" });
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
    EXPECT_TRUE(testsupport::FolderNames(current_).empty());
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

// A last line that a crash cut short (the program died in the middle of its
// write, whatever part of it reached the disk) is taken back before the next
// line, which starts a line of its own: every whole line before it reads
// back, and the log file decodes whole. The tails are cut from a long stored
// line, so that the search for the last whole line crosses the borders of
// the pieces it reads.
TEST_F(LogWriterTest, ALineCutShortByACrashIsTakenBackBeforeTheNextLine)
{
    const std::string torn = encryption("f: 12:00:05 - " + std::string(3000, 'x'));
    ASSERT_GT(torn.size(), 9000u);
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        { "no tear", "" },
        { "a few bytes", torn.substr(0, 5) },
        { "the previous line's CR LF ends the first piece read", torn.substr(0, 4094) },
        { "its CR LF across the first piece's border", torn.substr(0, 4095) },
        { "its CR LF the second piece's last bytes", torn.substr(0, 4096) },
        { "several pieces", torn.substr(0, 9000) },
        { "the whole line but its CR LF", torn },
        { "the whole line but its LF", torn + "\r" },
        { "a stray LF", "\n" },
    };
    const std::pair<const char*, const char*> earlier[] = {
        { "s: ", "Log start - 14.03.2007 19:00:00" },
        { "s: ", "Version: 1.8" },
        { "p: ", "72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms" },
    };
    const std::vector<std::string> whole { "s: Log start - 14.03.2007 19:00:00", "s: Version: 1.8",
        "p: 12:00:05 - 72 bytes from 127.0.0.1: icmp_seq=3489 ttl=64 time<1 ms" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TempLog());
        {
            LogWriter killed = Writer();
            for (const auto& [prefix, message] : earlier)
                killed.addtofile(message, prefix);
        }
        testsupport::WriteWholeFile(TempLog(), testsupport::ReadWholeFile(TempLog()) + c.tail);

        LogWriter resumed = Writer();
        resumed.logfilename = "12345_1.pgr";
        resumed.addtofile("Log resume - 14.03.2007 19:10:00", "s: ");
        std::vector<std::string> expected = whole;
        expected.push_back("s: Log resume - 14.03.2007 19:10:00");
        EXPECT_EQ(TempLogLines(TempLog()), expected);

        resumed.closelog("close", Hooks());
        std::vector<std::string> lines;
        ASSERT_NO_THROW(lines = ReadLogFile("12345_1.pgr", test::kTestPassword));
        ASSERT_EQ(lines.size(), expected.size() + 2);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));
        ExpectDigestOfBytesBefore(DecryptLog(testsupport::ReadWholeFile("12345_1.pgr"), test::kTestPassword));
        std::filesystem::remove("12345_1.pgr");
    }
}

} // namespace
} // namespace lagmonitor
