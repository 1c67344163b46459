// The Wine bridge against Windows stand-ins in a Wine prefix of the test's
// own: a DDE server that records every poke and a program that records its
// command line and current folder.
#include "platform/wine_bridge.h"

#include "tests/support/env/scoped_env.h"
#include "tests/support/process/poll_until.h"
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

// A `wine` first on PATH that turns away its first runs as Wine does when
// the prefix's server resets the connection while shutting down (status 1,
// nothing run), then hands over to the real one.
class WineThatTurnsAway {
public:
    WineThatTurnsAway(const fs::path& folder, int refusals)
        : count_(folder / "turned-away")
    {
        fs::create_directories(folder);
        const fs::path script = folder / "wine";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "n=$(cat '" << count_.string() << "' 2>/dev/null || echo 0)\n"
                              << "if [ \"$n\" -lt " << refusals << " ]; then\n"
                              << "  echo $((n + 1)) > '" << count_.string() << "'\n"
                              << "  echo 'wine client error:0: recvmsg: Connection reset by peer' >&2\n"
                              << "  exit 1\n"
                              << "fi\n"
                              << "PATH=${PATH#*:} exec wine \"$@\"\n";
        fs::permissions(script, fs::perms::owner_all);
        path_.emplace("PATH", folder.string() + ":" + std::getenv("PATH"));
    }

    int TurnedAway() const
    {
        std::ifstream file(count_);
        int n = 0;
        file >> n;
        return n;
    }

private:
    fs::path count_;
    std::optional<testsupport::ScopedEnv> path_;
};

TEST_F(WineBridgeTest, StartThatWineTurnsAwayIsMadeAgain)
{
    struct Case {
        const char* name;
        int refusals;
        bool started;
    };
    const ScopedFolder inFolder(folder_);
    for (const Case& c : { Case { "once", 1, true }, Case { "twice", 2, true }, Case { "always", 100, false } }) {
        SCOPED_TRACE(c.name);
        // Waited for whole; a pending start answered when it ends; and one
        // looked at from time to time, as an event loop without a pidfd does.
        for (const std::string way : { "waited", "answered", "looked-at" }) {
            SCOPED_TRACE(way);
            const fs::path folder = folder_ / (std::string(c.name) + "-" + way);
            const WineThatTurnsAway wine(folder / "bin", c.refusals);
            const fs::path echo = folder / "echo.txt";
            const testsupport::ScopedEnv echoFile("HARBINET_ECHO_FILE", echo.string());
            int id = -1;
            if (way == "waited") {
                id = platform::wine::StartWithCommandLine(COMMAND_LINE_ECHO_PATH, "Vennick.exe -x");
            } else {
                auto begun = platform::wine::BeginStartAsSpawned(COMMAND_LINE_ECHO_PATH, "Vennick.exe", { "-x" });
                auto* start = std::get_if<platform::wine::PendingStart>(&begun);
                ASSERT_NE(start, nullptr);
                if (way == "answered") {
                    id = start->Answer();
                } else {
                    std::optional<int> answer;
                    ASSERT_TRUE(testsupport::PollUntil(
                        [&] { return (answer = start->AnswerIfEnded()).has_value(); }, kWineWait, 20ms));
                    id = *answer;
                }
            }
            if (!c.started) {
                EXPECT_EQ(id, -1);
                EXPECT_EQ(wine.TurnedAway(), 3); // gives up, and does not go on for ever
                EXPECT_FALSE(fs::exists(echo));
                continue;
            }
            ASSERT_GT(id, 0);
            EXPECT_EQ(wine.TurnedAway(), c.refusals);
            const auto record = testsupport::WaitForEcho(echo, kWineWait);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->commandLine, "Vennick.exe -x");
            EXPECT_EQ(record->windowsPid, static_cast<unsigned long>(id));
        }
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
