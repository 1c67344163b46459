#include "patcher/match_report_writer.h"

#include "report_fixture.h"
#include "tests/support/local_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;
namespace memory = common::game_memory;
using patcher::MatchReportWriter;
using patcher::MatchWatch;
using testsupport::GameStandIn;
using testsupport::LocalTimeT;
using testsupport::ReportWorld;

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

    // A writer dated 15 April 2007 01:51:43 whose pause sets the end marker,
    // so a marker read before the pause would show as a match ended otherwise.
    MatchReportWriter Writer(GameStandIn& game, float markerAfterPause = 14000.0f)
    {
        return MatchReportWriter({ .pause =
                                       [this, &game, markerAfterPause](std::uint32_t ms) {
                                           pauses.push_back(ms);
                                           game.SetFloat(memory::kEndMarker, markerAfterPause);
                                       },
            .now = [] { return LocalTimeT(2007, 4, 15, 1, 51, 43); } });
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

TEST_F(ReportWriter, ArchiveThatCannotBeMadeKeepsTheFiles)
{
    ReportWorld world;
    GameStandIn game;
    world.ShowMatchOver(game);
    // A folder of the archive's name: the archive file cannot be created.
    fs::create_directories(world.folder() / "15.04.2007_01.51.43.lps");
    fs::current_path(world.folder());

    MatchWatch watch = WatchedMatch();
    MatchReportWriter writer = Writer(game);
    writer.Write(game.window(), watch);

    EXPECT_EQ(watch.MatchPhase, 2);
    EXPECT_TRUE(watch.ReportFilesKept);
    for (const char* name : patcher::kReportFiles)
        EXPECT_TRUE(fs::exists(world.folder() / name)) << name;
    const auto report = testsupport::DecodeMatchList(world.scratch().Read("program/match.lst"));
    EXPECT_EQ(report.lines.at(0), "Systemtime: 15.04.2007 01:51:43");
    EXPECT_TRUE(report.digestMatches);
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
