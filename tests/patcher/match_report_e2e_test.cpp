/*
 * Plays a match through the patcher window against simulated game memory, once per locale
 * parameter, and checks the archive written at its end. It sets the starting memory values and
 * clicks Button1 to start watching. It then raises the match clock, waiting each time for the
 * MatchWatch to reach the next phase or ping stage, and sets match state 2 to end the match before
 * clicking Button2. Afterwards the program folder must hold exactly one .lps and no .lst, named
 * after a second between the end and the report. The archive must pass python's zipfile and unzip
 * and hold four report files whose decoded lines match the watch's pings and snapshots.
 */
#include "form_fixture.h"

#include "patcher/archive_name.h"
#include "patcher/match_report_writer.h"
#include "platform/clock.h"
#include "report_fixture.h"

#include <QPushButton>

#include <set>

namespace patcher::testing {
namespace {

namespace fs = std::filesystem;
namespace memory = common::game_memory;
using testsupport::GameStandIn;

// A match played out in the game stand-in while the real patcher window
// watches it; at its end the report's archive appears in the program folder.
class MatchReportEndToEnd : public FormTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(MatchReportEndToEnd, WatchedMatchEndsInAnArchiveThatVerifies)
{
    ::setenv("LC_ALL", GetParam(), 1);
    testsupport::ReportWorld world;
    world.WriteUserName("Tarrow");
    GameStandIn game;
    game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 60 }, { memory::kDifficulty, 3 },
        { memory::kGameSpeed, 0 }, { memory::kGameLength, 6 } });

    const auto form = MakeFullForm("127.0.0.1");
    MatchWatch& watch = Full(*form).watchPass().watch();
    form->Button1->click();
    // Watching has started once phase 0 is reached and the game speed in memory has become 2.
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 0 && game.GetInt(memory::kGameSpeed) == 2; }, 5000));

    game.SetInt(memory::kMatchClock, 181);
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 1; }, 3000));
    game.SetInt(memory::kMatchClock, 301);
    ASSERT_TRUE(WaitUntil([&] { return watch.PingStage == 1; }, 5000));

    world.ShowMatchOver(game);
    game.SetInt(memory::kMatchClock, 5406);
    // before and after bracket the moment the report is written, so its Systemtime must be one of
    // the seconds in between.
    const std::time_t before = std::time(nullptr);
    game.SetInt(memory::kMatchState, 2);
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 2; }, 20000));
    const std::time_t after = std::time(nullptr);
    form->Button2->click();

    // The archive is named after a moment of the report.
    std::set<std::string> names;
    // One candidate archive name per second, both ends included.
    for (std::time_t t = before; t <= after; ++t)
        names.insert(ArchiveName(SystemTimeText(platform::LocalTime(t))));
    std::vector<fs::path> archives;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".lst")) << name << " left behind";
        if (name.ends_with(".lps"))
            archives.push_back(entry.path());
    }
    ASSERT_EQ(archives.size(), 1u);
    const std::string archiveName = archives[0].filename().string();
    EXPECT_TRUE(names.contains(archiveName)) << archiveName;

    const auto entries = testsupport::ReadZipWithPython(archives[0]);
    ASSERT_TRUE(entries) << "python3 zipfile rejects " << archiveName;
    EXPECT_TRUE(testsupport::TestZipWithUnzip(archives[0]).passed);
    ASSERT_EQ(entries->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ((*entries)[i].name, kReportFiles[i]);

    const auto report = testsupport::DecodeMatchList((*entries)[0].content);
    ASSERT_EQ(report.lines.size(), 9u);
    EXPECT_TRUE(report.digestMatches) << report.digest;
    // The archive name must follow from the time text inside the report, not only lie in the
    // window.
    const std::string systemTime = report.lines[0].substr(std::string("Systemtime: ").size());
    EXPECT_EQ(ArchiveName(systemTime), archiveName);
    // Ping times come from the watch because real pings vary; the average uses integer division,
    // e.g. 40, 50 and 61 give 151 / 3 = 50.
    const auto& t = watch.PingTimes;
    const std::vector<std::string> expected {
        "Systemtime: " + systemTime,
        "Internettime: 07-03-14 18:22:05",
        "Home: FC Bayern M\xfcnchen  3 Goals",
        "Away: Werder Bremen  1 Goals",
        "Game ended after 5406 seconds",
        "Difficulty: World-Class | Speed: Faster | Length: 2x6 mins",
        "IP Address: 127.0.0.9",
        "Ping: " + std::to_string(t[0]) + " ms | " + std::to_string(t[1]) + " ms | " + std::to_string(t[2])
            + " ms | Average = " + std::to_string((t[0] + t[1] + t[2]) / 3) + "ms",
        "Tarrow",
    };
    EXPECT_EQ(report.lines, expected);

    // Entries 1 to 3 hold snapshots 0 to 2, one Base64 line per process name; a line that fails to
    // decode turns into a marker that cannot match.
    for (std::size_t k = 0; k < 3; ++k) {
        std::vector<std::string> decoded;
        for (const std::string& line : testsupport::CrLfLines((*entries)[k + 1].content))
            decoded.push_back(platform::codec::Base64Decode(line).value_or("<not Base64>"));
        EXPECT_EQ(decoded, watch.Snapshots[k]) << kReportFiles[k + 1];
    }
    const auto& first = watch.Snapshots[0];
    // The first 1024 processes in the system's order: on a busy machine the
    // game, started late, may come after them.
    if (first.size() < 1024) {
        EXPECT_NE(std::find(first.begin(), first.end(), "Fifa07.exe"), first.end());
    }
}

// Includes the "C" locale alongside a German and a US one.
INSTANTIATE_TEST_SUITE_P(Locales, MatchReportEndToEnd, ::testing::Values("de_DE.UTF-8", "en_US.UTF-8", "C"),
    [](const ::testing::TestParamInfo<const char*>& param) {
        std::string name;
        for (const char* p = param.param; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
} // namespace patcher::testing
