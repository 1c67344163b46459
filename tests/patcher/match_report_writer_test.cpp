#include "patcher/match_report_writer.h"

#include "patcher/kept_reports.h"
#include "patcher/process_snapshot.h"
#include "report_fixture.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/local_time.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
namespace memory = common::game_memory;
using patcher::MatchReportWriter;
using patcher::MatchWatch;
using testsupport::GameStandIn;
using testsupport::LocalTimeT;
using testsupport::ReportWorld;

// Reads the time zone again when it goes, after a zone set later is put back.
struct ZoneReread {
    ~ZoneReread() { ::tzset(); }
};

MatchWatch WatchedMatch()
{
    MatchWatch watch;
    watch.MatchPhase = 1;
    watch.PingStage = 3;
    watch.PingTimes = { 40, 50, 61 };
    watch.Snapshots = { { { "systemd", "Xvfb", "FIFA07.exe" }, { "" }, {} } };
    return watch;
}

class ReportWriter : public testing::Test {
protected:
    void SetUp() override { setenv("LC_ALL", "de_DE.UTF-8", 1); }
    void TearDown() override { unsetenv("LC_ALL"); }

    // A writer dated 15 April 2007 01:51:43 (unless the clock says otherwise)
    // whose pause sets the end marker, so a marker read before the pause
    // would show as a match ended otherwise.
    MatchReportWriter Writer(
        GameStandIn& game, float markerAfterPause = 14000.0f,
        std::function<std::time_t()> clock = [] { return LocalTimeT(2007, 4, 15, 1, 51, 43); })
    {
        return MatchReportWriter(WriterSeams(game, markerAfterPause, std::move(clock)));
    }

    MatchReportWriter::Seams WriterSeams(GameStandIn& game, float markerAfterPause, std::function<std::time_t()> clock)
    {
        return { .pause =
                     [this, &game, markerAfterPause](std::uint32_t ms) {
                         pauses.push_back(ms);
                         game.SetFloat(memory::kEndMarker, markerAfterPause);
                     },
            .now = std::move(clock) };
    }

    std::vector<std::uint32_t> pauses;
};

TEST_F(ReportWriter, WatchedMatchEndsInAnArchiveThatVerifies)
{
    ReportWorld world;
    world.WriteUserName("Tarrow");
    GameStandIn game;
    world.ShowMatchOver(game, 0.0f);
    fs::create_directories(world.folder());
    fs::current_path(world.folder());

    MatchWatch watch = WatchedMatch();
    MatchReportWriter writer = Writer(game);
    writer.Write(game.window(), watch);

    EXPECT_EQ(pauses, std::vector<std::uint32_t> { 5000 });
    EXPECT_EQ(watch.MatchPhase, 2);
    EXPECT_EQ(watch.PingStage, 0);
    EXPECT_EQ(watch.EndKind, 1);
    EXPECT_FALSE(watch.ReportFilesKept);
    EXPECT_EQ(writer.lastArchiveName(), "15.04.2007_01.51.43.lps");

    const fs::path archive = world.folder() / "15.04.2007_01.51.43.lps";
    const auto entries = testsupport::ReadZipWithPython(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4u);
    const char* names[] = { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*entries)[i].name, names[i]);
        EXPECT_EQ((*entries)[i].method, 8);
        EXPECT_FALSE(fs::exists(world.folder() / names[i])) << names[i];
    }
    EXPECT_TRUE(testsupport::TestZipWithUnzip(archive).passed);

    const auto report = testsupport::DecodeMatchList((*entries)[0].content);
    const std::vector<std::string> expected {
        "Systemtime: 15.04.2007 01:51:43",
        "Internettime: 07-03-14 18:22:05",
        "Home: FC Bayern M\xfcnchen  3 Goals",
        "Away: Werder Bremen  1 Goals",
        "Game ended after 5406 seconds",
        "Difficulty: World-Class | Speed: Faster | Length: 2x6 mins",
        "IP Address: 127.0.0.9",
        "Ping: 40 ms | 50 ms | 61 ms | Average = 50ms",
        "Tarrow",
    };
    EXPECT_EQ(report.lines, expected);
    EXPECT_TRUE(report.digestMatches) << report.digest;

    EXPECT_EQ((*entries)[1].content, "c3lzdGVtZA==\r\nWHZmYg==\r\nRklGQTA3LmV4ZQ==\r\n");
    EXPECT_EQ((*entries)[2].content, "\r\n");
    EXPECT_EQ((*entries)[3].content, "");
}

TEST_F(ReportWriter, FailedLookupsAndMissingValuesStillGiveTenLines)
{
    ReportWorld world(/*daytimeUp=*/false, /*ipUp=*/false);
    GameStandIn game;
    world.ShowMatchOver(game);
    fs::create_directories(world.folder());
    fs::current_path(world.folder());

    MatchWatch watch = WatchedMatch();
    watch.PingTimes = { 10000, 10000, 35 };
    MatchReportWriter writer = Writer(game, 13999.0f);
    writer.Write(game.window(), watch);
    EXPECT_EQ(watch.EndKind, 2);

    const auto entries = testsupport::ReadZipWithPython(world.folder() / writer.lastArchiveName());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4u);
    const auto report = testsupport::DecodeMatchList((*entries)[0].content);
    ASSERT_EQ(report.lines.size(), 9u);
    EXPECT_EQ(report.lines[1], "Internettime: could not detect time. server down?");
    EXPECT_EQ(report.lines[4], "Game ended after 5406 seconds **");
    EXPECT_EQ(report.lines[6], "IP Address: could not resolve ip");
    EXPECT_EQ(report.lines[7], "Ping: 10000 ms | 10000 ms | 35 ms | Average = 6678ms");
    EXPECT_EQ(report.lines[8], "");
    EXPECT_EQ(testsupport::CrLfLines((*entries)[0].content)[8], "");
    EXPECT_TRUE(report.digestMatches);
    // Reading the user name made the key, empty.
    EXPECT_NE(world.scratch().Read("registry/user.reg").find("[SOFTWARE\\\\EA SPORTS\\\\EA Sports Online]"),
        std::string::npos);
}

TEST_F(ReportWriter, UserNameIsCutAtItsFirstZeroAndToTheBuffer)
{
    ReportWorld world;
    GameStandIn game;
    world.ShowMatchOver(game);
    fs::create_directories(world.folder());
    fs::current_path(world.folder());
    MatchReportWriter writer = Writer(game);
    // The value as the hive file writes it, and the name the report gives.
    const std::pair<std::string, std::string> cases[] = {
        { "Tarrow", "Tarrow" },
        { "Tar\\0row", "Tar" },
        { std::string(300, 'x'), std::string(255, 'x') },
    };
    for (const auto& [stored, name] : cases) {
        world.WriteUserName(stored);
        MatchWatch watch = WatchedMatch();
        writer.Write(game.window(), watch);
        const auto entries = testsupport::ReadZipWithPython(world.folder() / writer.lastArchiveName());
        ASSERT_TRUE(entries);
        ASSERT_FALSE(entries->empty());
        const auto report = testsupport::DecodeMatchList((*entries)[0].content);
        ASSERT_EQ(report.lines.size(), 9u);
        EXPECT_EQ(report.lines[8], name);
        EXPECT_TRUE(report.digestMatches);
    }
}

TEST_F(ReportWriter, SlashDatesStillGiveAnArchive)
{
    for (const char* locale : { "C", "en_US.UTF-8" }) {
        setenv("LC_ALL", locale, 1);
        ReportWorld world;
        GameStandIn game;
        world.ShowMatchOver(game);
        fs::create_directories(world.folder());
        fs::current_path(world.folder());

        MatchWatch watch = WatchedMatch();
        MatchReportWriter writer = Writer(game);
        writer.Write(game.window(), watch);

        EXPECT_EQ(writer.lastArchiveName().find('/'), std::string::npos) << locale;
        const auto entries = testsupport::ReadZipWithPython(world.folder() / writer.lastArchiveName());
        ASSERT_TRUE(entries) << locale << ": " << writer.lastArchiveName();
        ASSERT_EQ(entries->size(), 4u);
        EXPECT_TRUE(testsupport::DecodeMatchList((*entries)[0].content).digestMatches);
        for (const char* name : patcher::kReportFiles)
            EXPECT_FALSE(fs::exists(world.folder() / name)) << name;
    }
}

// The first line of the report in an archive, decoded; empty when the
// archive cannot be read.
std::string SystemTimeLineIn(const fs::path& archive)
{
    const auto entries = testsupport::ReadZipWithPython(archive);
    if (!entries || entries->size() != 4)
        return {};
    const auto report = testsupport::DecodeMatchList((*entries)[0].content);
    return report.digestMatches && !report.lines.empty() ? report.lines[0] : std::string();
}

TEST_F(ReportWriter, ArchiveNameThatIsTakenGivesTheNextFreeOne)
{
    struct Case {
        const char* title;
        std::vector<std::string> taken; // files, or folders when ending in "/"
        const char* archive;
    };
    const Case cases[] = {
        { "by a file", { "15.04.2007_01.51.43.lps" }, "15.04.2007_01.51.43_2.lps" },
        { "by a folder", { "15.04.2007_01.51.43.lps/" }, "15.04.2007_01.51.43_2.lps" },
        { "twice", { "15.04.2007_01.51.43.lps", "15.04.2007_01.51.43_2.lps" }, "15.04.2007_01.51.43_3.lps" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ReportWorld world;
        GameStandIn game;
        world.ShowMatchOver(game);
        fs::create_directories(world.folder());
        for (const std::string& name : c.taken) {
            if (name.ends_with('/'))
                fs::create_directory(world.folder() / name);
            else
                testsupport::WriteWholeFile(world.folder() / name, "another match");
        }
        fs::current_path(world.folder());

        MatchWatch watch = WatchedMatch();
        MatchReportWriter writer = Writer(game);
        writer.Write(game.window(), watch);

        EXPECT_EQ(writer.lastArchiveName(), c.archive);
        EXPECT_EQ(SystemTimeLineIn(world.folder() / c.archive), "Systemtime: 15.04.2007 01:51:43");
        for (const std::string& name : c.taken) {
            if (!name.ends_with('/')) {
                EXPECT_EQ(testsupport::ReadWholeFile(world.folder() / name), "another match") << name;
            }
        }
        for (const char* name : patcher::kReportFiles)
            EXPECT_FALSE(fs::exists(world.folder() / name)) << name;
    }
}

// Two reports whose local time reads the same second, one after the other:
// two archives, the first as it was written.
TEST_F(ReportWriter, ReportsOfTheSameLocalSecondGiveTwoArchives)
{
    struct Case {
        const char* title;
        std::time_t first;
        std::time_t second;
        const char* name;
    };
    // Berlin's clocks go back from 03:00 summer time to 02:00 on 28 October
    // 2007: 00:30 and 01:30 UTC both read 02:30.
    const Case cases[] = {
        { "the clock held", 1176594703, 1176594703, "15.04.2007_01.51.43" },
        { "the hour that daylight saving repeats", 1193531400, 1193535000, "28.10.2007_02.30.00" },
    };
    const ZoneReread reread;
    testsupport::ScopedEnv zone("TZ", "Europe/Berlin");
    ::tzset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ReportWorld world;
        GameStandIn game;
        world.ShowMatchOver(game);
        fs::create_directories(world.folder());
        fs::current_path(world.folder());

        std::time_t now = c.first;
        MatchReportWriter writer = Writer(game, 14000.0f, [&now] { return now; });
        MatchWatch first = WatchedMatch();
        writer.Write(game.window(), first);
        const std::string firstBytes = testsupport::ReadWholeFile(world.folder() / (std::string(c.name) + ".lps"));
        now = c.second;
        MatchWatch second = WatchedMatch();
        second.PingTimes = { 1, 2, 3 };
        writer.Write(game.window(), second);

        const fs::path firstArchive = world.folder() / (std::string(c.name) + ".lps");
        const fs::path secondArchive = world.folder() / (std::string(c.name) + "_2.lps");
        EXPECT_EQ(writer.lastArchiveName(), secondArchive.filename());
        EXPECT_FALSE(firstBytes.empty());
        EXPECT_EQ(testsupport::ReadWholeFile(firstArchive), firstBytes) << "the first archive was replaced";
        const auto entries = testsupport::ReadZipWithPython(secondArchive);
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 4u);
        const auto report = testsupport::DecodeMatchList((*entries)[0].content);
        ASSERT_EQ(report.lines.size(), 9u);
        EXPECT_EQ(report.lines[7], "Ping: 1 ms | 2 ms | 3 ms | Average = 2ms");
        EXPECT_TRUE(testsupport::TestZipWithUnzip(firstArchive).passed);
        EXPECT_TRUE(testsupport::TestZipWithUnzip(secondArchive).passed);
    }
}

// Two matches reported in a program folder on a disk that is full but for
// the pages of the first report's list files: that report writes them, and
// its archive finds no room.
class ReportsOnAFullDisk : public ReportWriter {
protected:
    void SetUp() override
    {
        ReportWriter::SetUp();
        ASSERT_TRUE(disk_.ready()) << "needs root for a disk of its own";
        world_.ShowMatchOver(game_);
        // What the list files of WatchedMatch() take: a page each, none for
        // the empty one.
        disk_.Write("program/room", std::string(3 * 4096, 'r'));
        disk_.Fill();
        fs::remove(disk_.Path("program/room"));
        fs::current_path(folder());
    }

    fs::path folder() const { return disk_.Path("program"); }

    // Reports the match as over at the time the test holds.
    void Report(MatchWatch& watch)
    {
        if (!writer_)
            writer_.emplace(WriterSeams(game_, 14000.0f, [this] { return now_; }));
        writer_->Write(game_.window(), watch);
    }

    // Both reports, the one of 01:51:43 and the one of 03:10:05, in their
    // archives, and nothing else left.
    void ExpectBothArchived()
    {
        EXPECT_EQ(disk_.Names(),
            (std::vector<std::string> {
                "program", "program/15.04.2007_01.51.43.lps", "program/15.04.2007_03.10.05.lps" }));
        // The readers run from a folder of this mount namespace.
        fs::current_path(world_.scratch().path());
        EXPECT_EQ(SystemTimeLineIn(folder() / "15.04.2007_01.51.43.lps"), "Systemtime: 15.04.2007 01:51:43");
        EXPECT_EQ(SystemTimeLineIn(folder() / "15.04.2007_03.10.05.lps"), "Systemtime: 15.04.2007 03:10:05");
    }

    ReportWorld world_;
    GameStandIn game_;
    testsupport::SmallDisk disk_ { 256 * 1024 };
    std::time_t now_ = LocalTimeT(2007, 4, 15, 1, 51, 43);
    std::optional<MatchReportWriter> writer_;
};

TEST_F(ReportsOnAFullDisk, ReportWhoseArchiveCannotBeMadeIsKeptUntilTheNextReportPacksIt)
{
    MatchWatch first = WatchedMatch();
    Report(first);

    // The files wait in a folder of their own; no archive, whole or partial,
    // stands under any name.
    EXPECT_EQ(first.MatchPhase, 2);
    EXPECT_FALSE(first.ReportFilesKept);
    const std::string kept = "program/kept reports/15.04.2007_01.51.43";
    EXPECT_EQ(disk_.Names(),
        (std::vector<std::string> { "program", "program/kept reports", kept, kept + "/match.lst",
            kept + "/processes.lst", kept + "/processes1.lst", kept + "/processes2.lst" }));
    const auto keptReport = testsupport::DecodeMatchList(disk_.Read(kept + "/match.lst"));
    ASSERT_FALSE(keptReport.lines.empty());
    EXPECT_EQ(keptReport.lines[0], "Systemtime: 15.04.2007 01:51:43");

    // Room again: the next report packs the kept one too.
    disk_.Free();
    now_ = LocalTimeT(2007, 4, 15, 3, 10, 5);
    MatchWatch second = WatchedMatch();
    Report(second);
    ExpectBothArchived();
}

// The archive cannot be made and the files cannot be put aside either (a
// file stands where their folder would go): they stay under their names,
// and the next report neither replaces nor deletes them.
TEST_F(ReportsOnAFullDisk, ReportThatCannotBePutAsideStaysUnderItsNames)
{
    const fs::path blocker = folder() / patcher::kKeptReportsFolder;
    testsupport::WriteWholeFile(blocker, "");
    MatchWatch first = WatchedMatch();
    Report(first);
    EXPECT_EQ(first.MatchPhase, 2);
    EXPECT_TRUE(first.ReportFilesKept);
    const std::string firstList = disk_.Read("program/match.lst");
    ASSERT_FALSE(testsupport::DecodeMatchList(firstList).lines.empty());
    EXPECT_EQ(testsupport::DecodeMatchList(firstList).lines[0], "Systemtime: 15.04.2007 01:51:43");

    // The next match's report cannot be written without taking the names:
    // it is refused as a file that cannot be written, and stays to be made.
    disk_.Free();
    now_ = LocalTimeT(2007, 4, 15, 3, 10, 5);
    MatchWatch second = WatchedMatch();
    second.ReportFilesKept = first.ReportFilesKept;
    EXPECT_THROW(Report(second), std::runtime_error);
    EXPECT_EQ(second.MatchPhase, 1);
    EXPECT_EQ(disk_.Read("program/match.lst"), firstList);

    // Once the files can be put aside, both reports are packed.
    fs::remove(blocker);
    Report(second);
    EXPECT_EQ(second.MatchPhase, 2);
    EXPECT_FALSE(second.ReportFilesKept);
    ExpectBothArchived();
}

// Texts from outside with line ends and control bytes: the IP page, the
// daytime answer and the name of a running program.
TEST_F(ReportWriter, OutsideTextsStayOnTheirLines)
{
    ReportWorld world(true, true,
        { .ipPage = "<IP>127.0.0.9\r\nPing: 1 ms</IP>", .daytime = "\n54173 07-03-14\r\n18:22:05 UTC(NIST) *\n" });
    GameStandIn game;
    world.ShowMatchOver(game);
    fs::create_directories(world.folder());
    fs::current_path(world.folder());

    // A program whose file name holds a line end, as the snapshot lists it.
    const fs::path program = world.scratch().path() / "odd\nname";
    fs::copy_file("/bin/sleep", program);
    testsupport::ChildProcess running({ program.string(), "600" });
    ASSERT_TRUE(running.started());
    std::vector<std::string> names;
    ASSERT_TRUE(testsupport::PollUntil(
        [&] {
            names.clear();
            patcher::AddProcessName(names, running.pid());
            return names[0] == "odd\nname";
        },
        std::chrono::seconds(10)))
        << names[0];

    MatchWatch watch = WatchedMatch();
    watch.Snapshots[0] = { "systemd", names[0], "Fifa07.exe" };
    MatchReportWriter writer = Writer(game);
    writer.Write(game.window(), watch);

    const auto entries = testsupport::ReadZipWithPython(world.folder() / writer.lastArchiveName());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4u);
    const auto report = testsupport::DecodeMatchList((*entries)[0].content);
    ASSERT_EQ(report.lines.size(), 9u);
    EXPECT_EQ(report.lines[1], "Internettime: 07-03-14??18:22:0");
    EXPECT_EQ(report.lines[6], "IP Address: 127.0.0.9??Ping: 1 ms");
    EXPECT_TRUE(report.digestMatches);
    std::vector<std::string> decoded;
    for (const std::string& line : testsupport::CrLfLines((*entries)[1].content))
        decoded.push_back(platform::codec::Base64Decode(line).value_or("<not Base64>"));
    EXPECT_EQ(decoded, (std::vector<std::string> { "systemd", "odd?name", "Fifa07.exe" }));
}

TEST_F(ReportWriter, ListFileThatCannotBeWrittenLeavesTheMatchWatched)
{
    ReportWorld world;
    GameStandIn game;
    world.ShowMatchOver(game);
    fs::create_directories(world.folder() / "processes1.lst");
    fs::current_path(world.folder());

    MatchWatch watch = WatchedMatch();
    MatchReportWriter writer = Writer(game);
    EXPECT_THROW(writer.Write(game.window(), watch), std::runtime_error);
    EXPECT_EQ(watch.MatchPhase, 1);
    // What was written stays; nothing is packed.
    EXPECT_TRUE(fs::exists(world.folder() / "match.lst"));
    EXPECT_TRUE(fs::exists(world.folder() / "processes.lst"));
    EXPECT_FALSE(fs::exists(world.folder() / "15.04.2007_01.51.43.lps"));
}

} // namespace
