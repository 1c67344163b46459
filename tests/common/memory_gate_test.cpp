// The memory gate as installed (root's file with the right to trace, in the
// suite's top folder, a tool in a folder below it) and a tool run as uid
// 65534 with no capability: it reads and writes the game of its own user
// that the system does not let it open itself, and the gate refuses every
// other process with its reason.
#include "common/game_memory_map.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/process/poll_until.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace map = common::game_memory;
using testsupport::GameStandIn;
using testsupport::GameStandInOptions;

std::string Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    return output;
}

// The suite's folder as the install lays it out: the gate at the top, put
// there by root's install step, and the tool (the game_reader helper, which
// opens the game as the tools do) in a folder of its own.
class InstalledSuite {
public:
    explicit InstalledSuite(bool withGate)
    {
        std::string pattern = (fs::temp_directory_path() / "harbinet-gate-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no folder for the install");
        folder_ = pattern;
        fs::permissions(folder_, fs::perms(0755));
        fs::create_directory(folder_ / "Reelwick");
        fs::permissions(folder_ / "Reelwick", fs::perms(0755));
        fs::copy_file(GAME_READER_PATH, reader());
        fs::permissions(reader(), fs::perms(0755));
        if (withGate) {
            const std::string install = "bash '" INSTALL_GATE_SCRIPT "' '" + folder_.string() + "' < '"
                MEMORY_GATE_PATH "' 2>&1 && echo installed";
            installOutput_ = Shell(install);
        }
    }
    ~InstalledSuite()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    InstalledSuite(const InstalledSuite&) = delete;
    InstalledSuite& operator=(const InstalledSuite&) = delete;

    fs::path folder() const { return folder_; }
    std::string reader() const { return (folder_ / "Reelwick" / "game_reader").string(); }
    const std::string& installOutput() const { return installOutput_; }

    // The tool run as uid/gid 65534, no capability; all it printed.
    std::string RunTool(const std::vector<std::string>& args) const
    {
        return testsupport::RunGameReaderAfter(
            { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" }, reader(), args);
    }

    // Whether a gate of this install still runs.
    bool GateRuns() const
    {
        const fs::path gate = folder_ / "MemoryGate";
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
            if (!error && exe == gate)
                return true;
        }
        return false;
    }

private:
    fs::path folder_;
    std::string installOutput_;
};

// The game of the tool's own user in a group of its own: the kernel lets
// only a tracer open it, while its user ids are the tool's.
GameStandInOptions OwnGame()
{
    GameStandInOptions options;
    options.asNobody = true;
    options.nobodyGroup = 65533;
    return options;
}

TEST(MemoryGate, OnlyTheGateHoldsTheRight)
{
    const InstalledSuite suite(true);
    ASSERT_EQ(suite.installOutput(), "installed\n");
    const std::string caps = Shell("getcap -r '" + suite.folder().string() + "'");
    EXPECT_EQ(caps, (suite.folder() / "MemoryGate").string() + " cap_sys_ptrace=ep\n");
}

TEST(MemoryGate, ReadsAndWritesTheGameOfItsCallersUser)
{
    const InstalledSuite suite(true);
    ASSERT_EQ(suite.installOutput(), "installed\n");
    GameStandIn game(OwnGame());
    game.SetInt(map::kMatchClock, 2700);
    game.SetText(map::kHomeTeamName, std::string("Harbinet", 8) + '\0');
    const std::string clock = std::to_string(map::kMatchClock);

    EXPECT_EQ(suite.RunTool({ "read-int-times", clock, "2" }), "value 2700\nvalue 2700\n");
    EXPECT_EQ(suite.RunTool({ "read-int", clock, "recorder" }), "value 2700\n");
    EXPECT_EQ(suite.RunTool({ "read-text", std::to_string(map::kHomeTeamName) }), "value Harbinet\n");
    EXPECT_EQ(suite.RunTool({ "write-int", clock, "31" }), "ok\n");
    EXPECT_EQ(game.GetInt(map::kMatchClock), 31);
    // Each gate ended with the tool that started it.
    EXPECT_TRUE(testsupport::PollUntil([&] { return !suite.GateRuns(); }, std::chrono::seconds(10)));
}

struct RefusalCase {
    const char* name;
    bool withGate;
    GameStandInOptions game;
    const char* reason; // the part of the notice that tells why
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class MemoryGateRefusal : public ::testing::TestWithParam<RefusalCase> { };

// Refused, the tool reads and writes nothing and says why once.
TEST_P(MemoryGateRefusal, LeavesTheProcessAloneAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    const InstalledSuite suite(c.withGate);
    if (c.withGate) {
        ASSERT_EQ(suite.installOutput(), "installed\n");
    }
    GameStandIn game(c.game);
    game.SetInt(map::kMatchClock, 2700);
    const std::string clock = std::to_string(map::kMatchClock);

    const std::string output = suite.RunTool({ "read-int-times", clock, "3" });
    const testsupport::RefusalOutput parsed = testsupport::ParseRefusals(output, game.pid());
    EXPECT_EQ(parsed.none, 3) << output;
    ASSERT_EQ(parsed.notices.size(), 1U) << output;
    EXPECT_NE(parsed.notices[0].find(c.reason), std::string::npos) << parsed.notices[0];
    EXPECT_NE(suite.RunTool({ "write-int", clock, "31" }).find("failed\n"), std::string::npos);
    EXPECT_EQ(game.GetInt(map::kMatchClock), 2700);
}

GameStandInOptions NotNamedAsTheGame()
{
    GameStandInOptions options = OwnGame();
    options.fileName = "Fifa08.exe";
    return options;
}

GameStandInOptions NotDumpable()
{
    GameStandInOptions options = OwnGame();
    options.undumpable = true;
    return options;
}

INSTANTIATE_TEST_SUITE_P(Processes, MemoryGateRefusal,
    ::testing::Values(RefusalCase { "no gate installed", false, OwnGame(), "this program found none" },
        RefusalCase { "game of root", true, GameStandInOptions {}, "The game runs as another user" },
        RefusalCase { "not named as the game", true, NotNamedAsTheGame(), "The process is not the game (Fifa07.exe)" },
        RefusalCase { "not dumpable", true, NotDumpable(), "it is not dumpable" }));

} // namespace
