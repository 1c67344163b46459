// The Wine bridge against Windows stand-ins in a Wine prefix of the test's
// own: a DDE server that records every poke and a program that records its
// command line and current folder.
#include "platform/wine_bridge.h"

#include "tests/support/env/scoped_env.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/wine/scripted_wine.h"
#include "tests/support/wine/standin_records.h"
#include "tests/support/wine/wine_process.h"
#include "tests/support/wine/wine_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kWineWait = 60s; // a first start in a busy machine's prefix

// Runs in a folder of the test's own for the life of the object.
class ScopedFolder {
public:
    explicit ScopedFolder(const fs::path& folder)
        : old_(fs::current_path())
    {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~ScopedFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

class WineBridgeTest : public testsupport::WineTest {
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = prefix().path().parent_path() / (std::string(info->test_suite_name()) + "." + info->name());
        fs::create_directories(folder_);
        bridge_.emplace("HARBINET_WINE_BRIDGE", WINE_BRIDGE_PATH);
    }

    // Starts the stand-in DDE server for service and topic and waits until it
    // answers.
    void StartServer(const std::string& service, const std::string& topic, bool refuse = false)
    {
        records_ = folder_ / (service + ".pokes");
        std::vector<std::string> arguments = { DDE_SERVER_STANDIN_PATH, service, topic, records_.string() };
        if (refuse) {
            arguments.push_back("refuse");
        }
        server_.emplace(prefix(), arguments);
        const auto line = server_->ReadLine(kWineWait);
        ASSERT_EQ(line, "ready");
    }

    fs::path folder_;
    fs::path records_;
    std::optional<testsupport::ScopedEnv> bridge_;
    std::optional<testsupport::WineProcess> server_;
};

TEST_F(WineBridgeTest, PokesArriveByteForByteWithTheirTerminatingZero)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("mIRC", "COMMAND"));
    const std::vector<std::string> texts = {
        "//msg $active My IP: 192.168.1.20",
        "", // the empty text still sends its zero
        "  blanks  around  ",
        R"(quotes " "" and \backslashes\\ \")",
        "\xF6\xE4\xFC\xDF \x80 \xFF", // bytes of code page 1252
        std::string(700, 'z') + "end",
    };
    for (const auto& text : texts) {
        EXPECT_TRUE(platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", text)) << text;
    }
    std::vector<testsupport::ReceivedPoke> expected;
    for (const auto& text : texts) {
        expected.push_back({ "COMMAND", 1, text + '\0' });
    }
    EXPECT_EQ(testsupport::ReadPokes(records_), expected);
}

TEST_F(WineBridgeTest, PokeGoesToTheItemNamed)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("Other", "Topic"));
    EXPECT_TRUE(platform::wine::DdePoke("Other", "Topic", "Some Item", "x"));
    const std::vector<testsupport::ReceivedPoke> expected = { { "Some Item", 1, std::string("x\0", 2) } };
    EXPECT_EQ(testsupport::ReadPokes(records_), expected);
}

TEST_F(WineBridgeTest, PokeWithoutAnAnsweringServerFails)
{
    struct Case {
        const char* service;
        const char* topic;
    };
    // No server at all first, then one that answers another service or topic.
    EXPECT_FALSE(platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", "hello"));
    ASSERT_NO_FATAL_FAILURE(StartServer("mIRC", "COMMAND"));
    for (const Case& c : { Case { "mIRC2", "COMMAND" }, Case { "mIRC", "OTHER" } }) {
        EXPECT_FALSE(platform::wine::DdePoke(c.service, c.topic, "COMMAND", "hello")) << c.service << " " << c.topic;
    }
    EXPECT_TRUE(testsupport::ReadPokes(records_).empty());
}

TEST_F(WineBridgeTest, PokeTheServerRefusesFails)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("mIRC", "COMMAND", /*refuse=*/true));
    EXPECT_FALSE(platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", "hello"));
    EXPECT_EQ(testsupport::ReadPokes(records_).size(), 1u); // it was there, and said no
}

TEST_F(WineBridgeTest, CommandLineArrivesExactly)
{
    const std::vector<std::string> commandLines = {
        "Vennick.exe \"irc.example\" \"nick ^Robo\"",
        "Vennick.exe \"0\"  \"0\"  \"0\"", // two blanks between fields
        " leading and trailing blanks ",
        R"(a\b\\c\"d" "e\\" "f)", // backslashes and quotes, unbalanced
        "Vennick.exe \"B\xF6se \xE4\xFC\xDF\" \x80", // code page 1252 bytes
        "Vennick.exe \"" + std::string(400, 'x')
            + "\" \"\x02\x03"
              "1,0::: tail\x0F\"",
        "Vennick.exe",
    };
    const ScopedFolder inFolder(folder_);
    for (std::size_t i = 0; i < commandLines.size(); ++i) {
        const fs::path echo = folder_ / ("echo" + std::to_string(i) + ".txt");
        const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
        const int id = platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, commandLines[i]);
        ASSERT_GT(id, 0) << commandLines[i];
        const auto record = testsupport::WaitForEcho(echo, kWineWait);
        ASSERT_TRUE(record) << commandLines[i];
        EXPECT_EQ(record->commandLine, commandLines[i]);
        EXPECT_EQ(record->windowsPid, static_cast<unsigned long>(id));
    }
}

TEST_F(WineBridgeTest, SpawnWritesArgv0AndTheArgumentsAsTheRuntimeSpawnDoes)
{
    const fs::path named = folder_ / "Tool folder" / "The Tool.exe";
    fs::create_directories(named.parent_path());
    std::ofstream(named) << "x";
    const std::string missing = (folder_ / "No Tool.exe").string();
    auto windows = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return "Z:" + path;
    };
    struct Case {
        std::string argv0;
        std::vector<std::string> arguments;
        std::string expected; // empty: only checked to be short (below)
    };
    const std::vector<Case> cases = {
        // A Linux path naming nothing: its Windows path, as it stands.
        { missing, { "-Harbinet" }, windows(missing) + " -Harbinet" },
        // Not a path of this system: unchanged; arguments after one blank
        // each, nothing quoted, an empty one leaves its blank.
        { "Fifa07.exe", { " a  b ", "\"q\"", "" }, "Fifa07.exe  a  b  \"q\" " },
        // Naming a file: its short form, so no blank is left in it.
        { named.string(), { "-Harbinet" }, "" },
    };
    const ScopedFolder inFolder(folder_);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].argv0);
        const fs::path echo = folder_ / ("spawn" + std::to_string(i) + ".txt");
        const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
        ASSERT_GT(platform::wine::StartAsSpawned(COMMAND_LINE_ECHO_PATH, cases[i].argv0, cases[i].arguments), 0);
        const auto record = testsupport::WaitForEcho(echo, kWineWait);
        ASSERT_TRUE(record);
        if (!cases[i].expected.empty()) {
            EXPECT_EQ(record->commandLine, cases[i].expected);
            continue;
        }
        const std::string& line = record->commandLine;
        EXPECT_TRUE(line.starts_with("Z:\\")) << line;
        EXPECT_TRUE(line.ends_with(".EXE -Harbinet") || line.ends_with(".exe -Harbinet")) << line;
        EXPECT_EQ(line.find(' '), line.size() - std::string(" -Harbinet").size()) << line;
    }
    EXPECT_EQ(platform::wine::StartAsSpawned(COMMAND_LINE_ECHO_PATH, "a", { std::string("b\0c", 3) }), -1);
    EXPECT_EQ(platform::wine::StartAsSpawned(folder_ / "missing.exe", "missing.exe", {}), -1);
}

TEST_F(WineBridgeTest, StartedProgramInheritsTheCurrentFolder)
{
    const fs::path folder = folder_ / "Vennick folder" / "Vennick";
    const ScopedFolder inFolder(folder);
    const fs::path echo = folder_ / "echo.txt";
    const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
    ASSERT_GT(platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, "Vennick.exe"), 0);
    const auto record = testsupport::WaitForEcho(echo, kWineWait);
    ASSERT_TRUE(record);
    EXPECT_TRUE(fs::equivalent(record->currentFolder, folder)) << record->currentFolder;
}

TEST_F(WineBridgeTest, ProgramPathMayHoldBlanksAndLettersBeyondAscii)
{
    const fs::path program = folder_ / "Spiele \xC3\xBC & Co" / "Vennick.exe"; // "ü" in UTF-8
    fs::create_directories(program.parent_path());
    fs::copy_file(COMMAND_LINE_ECHO_PATH, program);
    const fs::path echo = folder_ / "echo.txt";
    const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
    ASSERT_GT(platform::wine::StartWithCommandLine(program, "Vennick.exe \"x\""), 0);
    const auto record = testsupport::WaitForEcho(echo, kWineWait);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->commandLine, "Vennick.exe \"x\"");
}

// How a call of the bridge is made: a start waited for whole; a pending
// start answered when it ends; one looked at from time to time, as an event
// loop without a pidfd does; and a DDE poke.
enum class Way { Waited, Answered, LookedAt, Poke };

struct NamedWay {
    Way way;
    const char* name;
};
constexpr NamedWay kStarts[]
    = { { Way::Waited, "waited" }, { Way::Answered, "answered" }, { Way::LookedAt, "looked at" } };
constexpr NamedWay kPendingStarts[] = { { Way::Answered, "answered" }, { Way::LookedAt, "looked at" } };

// A pending start's answer, answered or looked at.
int AnswerOf(platform::wine::PendingStart& start, Way way)
{
    if (way == Way::Answered)
        return start.Answer();
    std::optional<int> answer;
    EXPECT_TRUE(testsupport::PollUntil([&] { return (answer = start.AnswerIfEnded()).has_value(); }, kWineWait, 20ms));
    return answer.value_or(-2);
}

// Makes the call that way, in the current folder: the start's answer, or
// for the poke 1 when it says it poked, else 0.
int Call(Way way)
{
    if (way == Way::Poke)
        return platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", "hello") ? 1 : 0;
    if (way == Way::Waited)
        return platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, "Vennick.exe -x");
    auto begun = platform::wine::BeginStartAsSpawned(COMMAND_LINE_ECHO_PATH, "Vennick.exe", { "-x" });
    auto* start = std::get_if<platform::wine::PendingStart>(&begun);
    if (start == nullptr) {
        ADD_FAILURE() << "the start did not begin";
        return -2;
    }
    return AnswerOf(*start, way);
}

// Wine may end the bridge in many ways; only where surely nothing was
// started is it run again. An id printed is the answer whatever the status
// after it (a program that printed its answer and then crashed: 5 for an
// access violation, 3 for abort()).
TEST_F(WineBridgeTest, ARunIsMadeAgainOnlyWhenNothingWasStarted)
{
    using testsupport::WineAnswer;
    struct Row {
        const char* name;
        WineAnswer answer;
        int runs;
        bool started; // the start answers with the printed id, else -1
        bool poked;
    };
    const Row rows[] = {
        { "0 after an id", WineAnswer::Exit(0, true), 1, true, true },
        { "13, the bridge's failed start", WineAnswer::Exit(13), 1, false, false },
        { "15, Wine's server shutting down", WineAnswer::Exit(15), 3, false, false },
        { "Wine's refusal: 1, nothing printed", WineAnswer::Exit(1), 3, false, false },
        { "3 after an id", WineAnswer::Exit(3, true), 1, true, false },
        { "5 after an id", WineAnswer::Exit(5, true), 1, true, false },
        { "5 without an id", WineAnswer::Exit(5), 1, false, false },
    };
    std::vector<NamedWay> ways(std::begin(kStarts), std::end(kStarts));
    ways.push_back({ Way::Poke, "poke" });
    const ScopedFolder inFolder(folder_);
    int table = 0;
    for (const Row& row : rows) {
        for (const NamedWay& way : ways) {
            SCOPED_TRACE(std::string(row.name) + ", " + way.name);
            const testsupport::ScriptedWine wine(folder_ / std::to_string(++table), { row.answer });
            const int answer = Call(way.way);
            const auto runs = wine.Runs();
            EXPECT_EQ(runs.size(), static_cast<std::size_t>(row.runs));
            if (way.way == Way::Poke)
                EXPECT_EQ(answer, row.poked ? 1 : 0);
            else
                EXPECT_EQ(answer, row.started ? testsupport::ScriptedWine::kPrintedId : -1);
            for (std::size_t run = 1; run < runs.size(); ++run) {
                EXPECT_EQ(runs[run].arguments, runs[0].arguments);
                // A pause before each further run, longer each time (the
                // record's clock counts in hundredths of a second).
                const double pause = 0.5 * static_cast<double>(1 << (run - 1));
                EXPECT_GE(runs[run].startedSeconds - runs[run - 1].startedSeconds, pause - 0.01) << "run " << run + 1;
            }
        }
    }
}

// A start that the caller's event loop answers may be made again after the
// caller has moved on (the launcher's next start sets another folder): the
// program must still start in the folder it was asked for, with the
// environment it was asked with.
TEST_F(WineBridgeTest, ARunMadeAgainHasTheFolderEnvironmentAndArgumentsOfTheFirst)
{
    using testsupport::WineAnswer;
    for (const NamedWay& way : kPendingStarts) {
        SCOPED_TRACE(way.name);
        const fs::path asked = folder_ / way.name / "Vennick";
        const testsupport::ScriptedWine wine(
            folder_ / way.name / "bin", { WineAnswer::Exit(1), WineAnswer::Exit(0, true) });
        testsupport::ScopedEnv mark(testsupport::ScriptedWine::kMarkVariable, "asked");
        const ScopedFolder inFolder(asked);
        auto begun = platform::wine::BeginStartAsSpawned(COMMAND_LINE_ECHO_PATH, "Vennick.exe", { "-x" });
        auto* start = std::get_if<platform::wine::PendingStart>(&begun);
        ASSERT_NE(start, nullptr);
        fs::current_path(folder_);
        mark.Set("moved on");

        EXPECT_EQ(AnswerOf(*start, way.way), testsupport::ScriptedWine::kPrintedId);
        const auto runs = wine.Runs();
        ASSERT_EQ(runs.size(), 2u);
        for (const auto& run : runs) {
            EXPECT_TRUE(fs::equivalent(run.folder, asked)) << run.folder;
            EXPECT_EQ(run.mark, "asked");
            EXPECT_EQ(run.arguments, runs[0].arguments);
        }
    }
}

// The start goes through with Wine itself after Wine turned it away. Met
// through the starts without a clock: on a machine whose every core is busy,
// Wine's own start can outlast the half minute of a waited start (whose runs
// the table above counts).
TEST_F(WineBridgeTest, StartThatWineTurnsAwayIsMadeAgain)
{
    using testsupport::WineAnswer;
    struct Case {
        const char* name;
        std::vector<WineAnswer> answers; // the real `wine` last
        int runs;
    };
    const Case cases[] = {
        { "once", { WineAnswer::Exit(1), WineAnswer::RealWine() }, 2 },
        { "twice", { WineAnswer::Exit(1), WineAnswer::Exit(1), WineAnswer::RealWine() }, 3 },
    };
    const ScopedFolder inFolder(folder_);
    int table = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const NamedWay& way : kPendingStarts) {
            SCOPED_TRACE(way.name);
            const fs::path folder = folder_ / std::to_string(++table);
            const testsupport::ScriptedWine wine(folder / "bin", c.answers);
            const fs::path echo = folder / "echo.txt";
            const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
            const int id = Call(way.way);
            EXPECT_EQ(wine.Runs().size(), static_cast<std::size_t>(c.runs));
            ASSERT_GT(id, 0);
            const auto record = testsupport::WaitForEcho(echo, kWineWait);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->commandLine, "Vennick.exe -x");
            EXPECT_EQ(record->windowsPid, static_cast<unsigned long>(id));
        }
    }
}

// Wine's own refusal as Wine gives it: a prefix folder that the user does
// not own ends `wine` with status 1 and nothing printed, before the bridge
// runs. Run three times at most, and answered as a failure.
TEST_F(WineBridgeTest, WineRefusingTheBridgeIsRunThreeTimesAtMost)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the prefix to another user";
    const fs::path notOwned = folder_ / "prefix of another user";
    fs::create_directories(notOwned);
    ASSERT_EQ(::chown(notOwned.c_str(), 65534, 65534), 0);
    const testsupport::ScopedEnv prefix("WINEPREFIX", notOwned.string());
    std::vector<NamedWay> ways(std::begin(kStarts), std::end(kStarts));
    ways.push_back({ Way::Poke, "poke" });
    const ScopedFolder inFolder(folder_);
    for (const NamedWay& way : ways) {
        SCOPED_TRACE(way.name);
        const fs::path folder = folder_ / way.name;
        const testsupport::ScriptedWine wine(folder / "bin", { testsupport::WineAnswer::RealWine() });
        const fs::path echo = folder / "echo.txt";
        const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
        EXPECT_EQ(Call(way.way), way.way == Way::Poke ? 0 : -1);
        EXPECT_EQ(wine.Runs().size(), 3u);
        EXPECT_FALSE(fs::exists(echo));
    }
}

TEST_F(WineBridgeTest, StartOfWhatCannotStartFails)
{
    const fs::path notWindows = folder_ / "not-windows.exe";
    std::ofstream(notWindows) << "plain text\n";
    EXPECT_EQ(platform::wine::StartWithCommandLine(folder_ / "missing.exe", "missing.exe"), -1);
    EXPECT_EQ(platform::wine::StartWithCommandLine(notWindows, "not-windows.exe"), -1);
    // CreateProcess would end the text at the zero byte.
    EXPECT_EQ(platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, std::string("a\0b", 3)), -1);
}

TEST_F(WineBridgeTest, WithoutWineOrBridgeNothingHappens)
{
    ASSERT_NO_FATAL_FAILURE(StartServer("mIRC", "COMMAND"));
    const fs::path echo = folder_ / "echo.txt";
    const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
    {
        const fs::path empty = folder_ / "empty-path";
        fs::create_directories(empty);
        const testsupport::ScopedEnv path("PATH", empty.string());
        EXPECT_FALSE(platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", "no wine"));
        EXPECT_EQ(platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, "echo.exe"), -1);
    }
    {
        const testsupport::ScopedEnv noBridge("HARBINET_WINE_BRIDGE", (folder_ / "WineBridge.exe").string());
        EXPECT_FALSE(platform::wine::DdePoke("mIRC", "COMMAND", "COMMAND", "no bridge"));
        EXPECT_EQ(platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, "echo.exe"), -1);
    }
    EXPECT_TRUE(testsupport::ReadPokes(records_).empty());
}

} // namespace
