// The real ReelwickRecorder against the game stand-in on a private X display,
// its demo read back with the reader the viewer uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "replay/demo_reader.h"
#include "replay/session_id.h"
#include "tests/replay/demo_record_expect.h"
#include "tests/replay/recorder/match_moment.h"
#include "tests/replay/recorder/recorder_process.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/nobody/as_nobody.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using recordertest::MatchMoment;
using recordertest::RecorderProcess;
using recordertest::WaitUntil;
using replay::DemoRecord;
using replaytest::ExpectSameRecord;

// The clock's address in GameMemory, which lets a test change the clock alone.
constexpr std::uint32_t kClock = 0x00A8FFEC;

struct DemoContent {
    replay::DemoStart start;
    std::vector<DemoRecord> records;
    bool wholeRecords = true; // no record cut by the end of the file
};

// A missing file gives empty content. Reading stops at the first end of file or the first cut
// record, and a cut record is not kept.
DemoContent ReadDemo(const fs::path& path)
{
    DemoContent demo;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return demo;
    demo.start = replay::ReadDemoStart(file);
    for (;;) {
        const replay::RecordRead read = replay::ReadDemoRecord(file, demo.start.form);
        if (read.status == replay::RecordStatus::EndOfFile)
            break;
        if (read.status == replay::RecordStatus::Incomplete) {
            demo.wholeRecords = false;
            break;
        }
        demo.records.push_back(read.record);
    }
    std::fclose(file);
    return demo;
}

class RecorderEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random folder for each test, with the recorder's demos in its "Reelwick" subfolder.
        base_ = fs::temp_directory_path() / ("reelwick_" + std::to_string(random()));
        folder_ = base_ / "Reelwick";
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // Recorder, then game, are ended before the folder they use is removed.
        recorder_.reset();
        game_.reset();
        fs::remove_all(base_);
    }

    // Any earlier GameStandIn is replaced, and the whole moment is loaded in one Apply.
    void StartGame(const MatchMoment& moment, const testsupport::GameStandInOptions& options = {})
    {
        game_ = std::make_unique<testsupport::GameStandIn>(options);
        game_->Apply(moment.GameMemory());
    }
    void StartRecorder(const std::string& input, const std::vector<std::string>& prefix = {},
        const fs::path& program = {})
    {
        // input is the recorder's console input; prefix is passed along for the command run before
        // the recorder.
        recorder_ = std::make_unique<RecorderProcess>(folder_, input, prefix, program);
    }

    fs::path Demo(const std::string& name = "match.f07d") const { return folder_ / name; }
    // Reopens and reads the whole demo on every call.
    std::size_t RecordCount() const { return ReadDemo(Demo()).records.size(); }
    // Waits for `more` records after the ones there now; the last of them was
    // sampled wholly after this call began.
    DemoContent WaitForMoreRecords(std::size_t more)
    {
        // The target is counted from the records there now. The wait is an EXPECT, so the demo is
        // still read and returned after a timeout.
        const std::size_t target = RecordCount() + more;
        EXPECT_TRUE(WaitUntil([&] { return RecordCount() >= target; })) << "only " << RecordCount() << " records";
        return ReadDemo(Demo());
    }
    // Expects no record to be added over several sample periods, after one
    // that may have been under way has landed.
    void ExpectNoMoreRecords()
    {
        // 600 ms lets a record that was being written land; 1200 ms is several sample periods at
        // four samples a second.
        std::this_thread::sleep_for(600ms);
        const std::size_t before = RecordCount();
        std::this_thread::sleep_for(1200ms);
        EXPECT_EQ(RecordCount(), before);
    }

    fs::path base_;
    fs::path folder_;
    std::unique_ptr<testsupport::GameStandIn> game_;
    std::unique_ptr<RecorderProcess> recorder_;
};

TEST_F(RecorderEndToEndTest, AnswersMakeTheHeaderAndTheSessionLineMatchesIt)
{
    // Clock 0 means no sample is written.
    StartGame(MatchMoment { 0, 0 }); // before kick-off
    StartRecorder("match Hostman\nCli\n");
    // 30 = 20 + 7 for "Hostman" + 3 for "Cli": the header alone.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Demo()) && fs::file_size(Demo()) == 30; }));

    const std::string header = recordertest::ReadWholeFile(Demo());
    ASSERT_EQ(header.substr(0, 15), "x07Hostman03Cli");
    const std::string session = header.substr(15);
    // The session text must parse valid and format back to the same characters.
    EXPECT_TRUE(replay::SessionId::Parse(session).IsValid()) << session;
    EXPECT_EQ(replay::SessionId::Parse(session).Text(), session);

    // Waits for the last banner line before the output is checked.
    ASSERT_TRUE(WaitUntil([&] { return recorder_->Output().find("saved as match.f07d\n") != std::string::npos; }));
    const std::string output = recorder_->Output();
    EXPECT_NE(output.find("\t\t >> F07 ReelwickRecorder by "), std::string::npos) << output;
    EXPECT_NE(output.find("Enter filename: \nEnter hostname: \nEnter Clientname: \n\n"), std::string::npos) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\nStarttime: \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \n)"))) << output;
    // The viewer rebuilds the string from the header and shows the same number.
    const std::string rebuilt = ReadDemo(Demo()).start.sessionText;
    // The hex number printed must match the one derived from the header's session text.
    EXPECT_NE(output.find("\nSession-ID   : " + replay::SessionHex(rebuilt) + " \n"), std::string::npos) << output;
    EXPECT_NE(output.find("\n\nReelwick successfully started.\nThe demo of this match will be saved as match.f07d\n"),
        std::string::npos)
        << output;
    // Output goes to a pipe here.
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "colours only go to a terminal";
    EXPECT_TRUE(recorder_->Errors().empty()) << recorder_->Errors();

    ExpectNoMoreRecords(); // clock 0
    EXPECT_EQ(fs::file_size(Demo()), 30u);
}

TEST_F(RecorderEndToEndTest, LongWordIsCutAndAnExistingDemoEmptied)
{
    // The answer "old.f07d" has ".f07d" added, which makes this name. The file is filled first so
    // that emptying it shows.
    const std::string existing = "old.f07d.f07d"; // an answer with the extension gets it twice
    {
        std::FILE* junk = std::fopen(Demo(existing).c_str(), "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs(std::string(5000, '9').c_str(), junk);
        std::fclose(junk);
    }
    const std::string word120 = std::string(99, 'h') + std::string(21, 'x');
    // No game is started, so the demo holds only its header.
    StartRecorder("old.f07d " + word120 + " c\n");
    const std::string header = "x99" + std::string(99, 'h') + "01c";
    // The header is 3 + 99 + 3 = 105 characters plus 15 of session text.
    ASSERT_TRUE(WaitUntil([&] { return fs::file_size(Demo(existing)) == header.size() + 15; }));
    EXPECT_EQ(recordertest::ReadWholeFile(Demo(existing)).substr(0, header.size()), header);
    const replay::DemoStart start = ReadDemo(Demo(existing)).start;
    EXPECT_EQ(start.hostName, std::string(99, 'h'));
    EXPECT_EQ(start.clientName, "c");
}

TEST_F(RecorderEndToEndTest, TempAnswerWritesTheDemoTheViewerFollows)
{
    // Clock 10 is running, so records are written.
    StartGame(MatchMoment { 10, 0 });
    StartRecorder("temp h c\n");
    ASSERT_TRUE(WaitUntil([&] { return ReadDemo(Demo("temp.f07d")).records.size() >= 1; }));
    // The demo name gets the extension; no file named plainly "temp" appears.
    EXPECT_FALSE(fs::exists(Demo("temp")));
}

TEST_F(RecorderEndToEndTest, RunningClockWritesTheGameValuesEverySample)
{
    const MatchMoment first { 300, 1 };
    StartGame(first);
    StartRecorder("match Host Client\n");

    // Two records, so the last one was sampled wholly after the game held this moment.
    DemoContent demo = WaitForMoreRecords(2);
    ASSERT_TRUE(demo.wholeRecords);
    ExpectSameRecord(demo.records.back(), recordertest::RoundedAsRead(first.Expected()));

    const MatchMoment second { 301, 2 };
    // New values for the same running game, not a new GameStandIn.
    game_->Apply(second.GameMemory());
    demo = WaitForMoreRecords(2);
    ExpectSameRecord(demo.records.back(), recordertest::RoundedAsRead(second.Expected()));

    // Every record is whole and the clock only ever shows what the game held.
    const std::size_t size = recordertest::ReadWholeFile(Demo()).size();
    // Past the 30-character header, the size must be a whole number of records.
    EXPECT_EQ((size - 30) % DemoRecord::kLength, 0u) << size;
    for (const DemoRecord& record : demo.records) {
        EXPECT_TRUE(record.clock == 300 || record.clock == 301) << record.clock;
    }
}

TEST_F(RecorderEndToEndTest, PausedClockRepeatsItsRecord)
{
    // The clock stays at 1234, yet every sample still writes a record.
    const MatchMoment paused { 1234, 5 };
    StartGame(paused);
    StartRecorder("match Host Client\n");
    const DemoContent demo = WaitForMoreRecords(4);
    for (const DemoRecord& record : demo.records) {
        ExpectSameRecord(record, recordertest::RoundedAsRead(paused.Expected()));
    }
}

TEST_F(RecorderEndToEndTest, MinimisedGameGivesTheFlag)
{
    StartGame(MatchMoment { 400, 0 });
    StartRecorder("match Host Client\n");
    EXPECT_EQ(WaitForMoreRecords(1).records.back().minimised, 0);
    // Two records after the change make sure the last one was sampled while iconified.
    game_->Iconify();
    EXPECT_EQ(WaitForMoreRecords(2).records.back().minimised, 1);
    game_->Restore();
    EXPECT_EQ(WaitForMoreRecords(2).records.back().minimised, 0);
}

TEST_F(RecorderEndToEndTest, NothingAfterTheMatchClockReaches7200)
{
    StartGame(MatchMoment { 7199, 0 });
    StartRecorder("match Host Client\n");
    WaitForMoreRecords(1);
    // Only the clock changes, to 7200.
    game_->SetInt(kClock, 7200);
    ExpectNoMoreRecords();
    // No record with clock 7200 appears.
    for (const DemoRecord& record : ReadDemo(Demo()).records)
        EXPECT_EQ(record.clock, 7199);
}

TEST_F(RecorderEndToEndTest, GameClosedAndStartedAgain)
{
    StartGame(MatchMoment { 50, 0 });
    StartRecorder("match Host Client\n");
    WaitForMoreRecords(1);

    // With the game stopped, no records are written, but the recorder keeps running.
    game_->Stop();
    ExpectNoMoreRecords();

    game_.reset();
    // A new game, with n = 3 so its values differ, is picked up by the same recorder and demo.
    StartGame(MatchMoment { 51, 3 });
    const DemoContent demo = WaitForMoreRecords(2);
    ASSERT_TRUE(demo.wholeRecords);
    ExpectSameRecord(demo.records.back(), recordertest::RoundedAsRead(MatchMoment { 51, 3 }.Expected()));
}

// A game whose memory the system does not let the recorder open: the
// console says so once, and the recorder goes on sampling without records.
TEST_F(RecorderEndToEndTest, RefusedGameMemoryIsToldOnceOnTheConsole)
{
    testsupport::GameStandInOptions options;
    // The recorder may open this game's memory only with the tracing right.
    options.undumpable = true; // only a program with the tracing right may open it
    StartGame(MatchMoment { 400, 0 }, options);
    // setpriv drops sys_ptrace from the bounding and inheritable sets, so the recorder cannot hold
    // or gain it.
    StartRecorder("match Host Client\n", { "setpriv", "--bounding-set=-sys_ptrace", "--inh-caps=-sys_ptrace" });
    const std::string notice = "Cannot open the memory of the game (process " + std::to_string(game_->pid()) + ")";
    ASSERT_TRUE(WaitUntil([&] { return recorder_->Output().find(notice) != std::string::npos; }))
        << recorder_->Output();
    std::this_thread::sleep_for(1s); // four more samples
    const std::string output = recorder_->Output();
    // The first and last places the notice appears are the same, so it is printed once.
    EXPECT_EQ(output.find(notice), output.rfind(notice)) << output;
    EXPECT_NE(output.find("setcap cap_sys_ptrace=ep"), std::string::npos) << output;
    // The notice comes after the start banner, not in place of it.
    EXPECT_GT(output.find(notice), output.find("successfully started"));
    EXPECT_EQ(recorder_->Errors(), "");
    // The recorder goes on sampling, but no record is written.
    EXPECT_EQ(RecordCount(), 0U);
}

// A user's recorder, installed with the memory gate in the folder above it
// and holding no capability, records the game of its own user and group that
// the system does not let it open itself (where only a tracer may).
TEST_F(RecorderEndToEndTest, RecordsThroughTheMemoryGate)
{
    // The recorder is copied next to its demos and runs from there.
    const fs::path program = folder_ / "ReelwickRecorder";
    fs::copy_file(RECORDER_PATH, program);
    fs::permissions(program, fs::perms(0755));
    // Others must be able to enter base_ to reach the folder.
    fs::permissions(base_, fs::perms(0755));
    // The folder goes to user and group 65534, the account the recorder runs as below.
    ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
    // The install script gets base_ as its folder and the gate program on standard input, and must
    // exit with status 0.
    ASSERT_EQ(std::system(("bash '" INSTALL_GATE_SCRIPT "' '" + base_.string() + "' < '" MEMORY_GATE_PATH "'").c_str()), 0);

    testsupport::GameStandInOptions options;
    // The game runs under the same account as the recorder, so the gate can let the recorder open
    // it.
    options.asNobody = true;
    const MatchMoment moment { 300, 1 };
    StartGame(moment, options);
    StartRecorder("match Host Client\n", testsupport::AsNobodyNeedingTheGate(), program);
    const DemoContent demo = WaitForMoreRecords(2);
    ASSERT_TRUE(demo.wholeRecords);
    ExpectSameRecord(demo.records.back(), recordertest::RoundedAsRead(moment.Expected()));
    // Neither the refusal notice nor the missing records appear when the gate works.
    EXPECT_EQ(recorder_->Output().find("Cannot open the memory of the game"), std::string::npos)
        << recorder_->Output();
}

TEST_F(RecorderEndToEndTest, DemoThatCannotBeCreatedEndsWithAMessage)
{
    // The answer's folder does not exist inside folder_.
    StartRecorder("missing/folder/match Host Client\n");
    // An empty result would mean the recorder was still running after 20 seconds.
    const std::optional<int> status = recorder_->WaitForExit(20s);
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(recorder_->Errors().find("missing/folder/match.f07d cannot be created"), std::string::npos)
        << recorder_->Errors();
    EXPECT_EQ(recorder_->Output().find("successfully started"), std::string::npos);
    // The recorder makes no missing folders on its own.
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(RecorderEndToEndTest, InputEndingEarlyEndsTheProgram)
{
    // The input ends before the client name is given.
    StartRecorder("match Host");
    const std::optional<int> status = recorder_->WaitForExit(20s);
    ASSERT_TRUE(status);
    // Running out of input ends the program with status 0, and no demo is created.
    EXPECT_EQ(*status, 0);
    EXPECT_NE(recorder_->Output().find("Enter Clientname: "), std::string::npos);
    EXPECT_FALSE(fs::exists(Demo()));
}

} // namespace
