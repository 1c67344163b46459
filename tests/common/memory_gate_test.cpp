// The memory gate as installed (root's file with the right to trace, in the
// suite's top folder, a tool in a folder below it) and a tool run as uid
// 65534 with no capability: it reads and writes the game of its own user and
// group, which the system does not let it open itself, and the gate refuses
// every process that the system would refuse the tool's user, with its
// reason.
#include "common/game_memory_map.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/nobody/as_nobody.h"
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
// opens the game as the tools do) in a folder of its own. Beside them, the
// game's copies that the tests start.
class InstalledSuite {
public:
    explicit InstalledSuite(bool withGate)
    {
        std::string pattern = (fs::temp_directory_path() / "harbinet-gate-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no folder for the install");
        folder_ = pattern;
        fs::permissions(folder_, fs::perms(0755));
        CopyProgram(GAME_READER_PATH, reader());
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

    // A copy of the game stand-in, named as the game, in a folder of its own.
    std::string Game(const std::string& folder) const
    {
        const std::string game = (folder_ / folder / "Fifa07.exe").string();
        CopyProgram(GAME_STANDIN_PATH, game);
        return game;
    }

    // The tool run as uid/gid 65534, no capability, its own open of the
    // game refused as where only a tracer may open it; all it printed.
    std::string RunTool(const std::vector<std::string>& args) const
    {
        return testsupport::RunGameReaderAfter(testsupport::AsNobodyNeedingTheGate(), reader(), args);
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
    static void CopyProgram(const char* from, const fs::path& to)
    {
        fs::create_directories(to.parent_path());
        fs::permissions(to.parent_path(), fs::perms(0755));
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms(0755));
    }

    fs::path folder_;
    std::string installOutput_;
};

// The game of the tool's own user and group.
GameStandInOptions OwnGame()
{
    GameStandInOptions options;
    options.asNobody = true;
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

// How a case's game runs: its options, with its copies in the install's
// folder.
using GameOf = GameStandInOptions (*)(const InstalledSuite&);

struct RefusalCase {
    const char* name;
    bool withGate;
    GameOf game;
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
    GameStandIn game(c.game(suite));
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

GameStandInOptions TheOwnGame(const InstalledSuite&)
{
    return OwnGame();
}

GameStandInOptions GameOfRoot(const InstalledSuite&)
{
    return {};
}

GameStandInOptions GameOfRootsGroup(const InstalledSuite&)
{
    GameStandInOptions options = OwnGame();
    options.nobodyGroup = 0;
    return options;
}

// In a user namespace that root made, as the id there that stands for the
// tool's user and group outside.
GameStandInOptions GameInRootsNamespace(const InstalledSuite& suite)
{
    GameStandInOptions options;
    options.command = { IN_USER_NAMESPACE_PATH, "65534", "65534", suite.Game("Namespaced") };
    return options;
}

// That namespace's root standing for the tool's user, without a capability,
// not dumpable: the kernel gives its files to the namespace's root, that is
// to the tool's user.
GameStandInOptions UndumpableNamespaceRoot(const InstalledSuite& suite)
{
    GameStandInOptions options;
    options.command = { IN_USER_NAMESPACE_PATH, "0", "65534", suite.Game("NamespaceRoot") };
    options.undumpable = true;
    return options;
}

GameStandInOptions GameHoldingACapability(const InstalledSuite& suite)
{
    const std::string game = suite.Game("Capable");
    if (Shell("setcap cap_net_bind_service=ep '" + game + "' 2>&1 && echo done") != "done\n")
        throw std::runtime_error("setcap failed");
    GameStandInOptions options;
    options.command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", game };
    return options;
}

GameStandInOptions GameHoldingAnAmbientCapability(const InstalledSuite& suite)
{
    GameStandInOptions options;
    options.command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
        "--inh-caps=+net_bind_service", "--ambient-caps=+net_bind_service", suite.Game("Ambient") };
    return options;
}

GameStandInOptions NotNamedAsTheGame(const InstalledSuite&)
{
    GameStandInOptions options = OwnGame();
    options.fileName = "Fifa08.exe";
    return options;
}

GameStandInOptions NotDumpable(const InstalledSuite&)
{
    GameStandInOptions options = OwnGame();
    options.undumpable = true;
    return options;
}

INSTANTIATE_TEST_SUITE_P(Processes, MemoryGateRefusal,
    ::testing::Values(RefusalCase { "no gate installed", false, TheOwnGame, "this program found none" },
        RefusalCase { "game of another user", true, GameOfRoot, "The game runs as another user" },
        RefusalCase { "game of another group", true, GameOfRootsGroup, "The game runs in another group" },
        RefusalCase { "game in a user namespace of root's", true, GameInRootsNamespace,
            "The game runs in another user namespace" },
        RefusalCase { "game not dumpable as the root of a user namespace of root's", true, UndumpableNamespaceRoot,
            "The game runs in another user namespace" },
        RefusalCase { "game holding a capability", true, GameHoldingACapability,
            "The game holds rights (capabilities)" },
        RefusalCase { "game holding an ambient capability", true, GameHoldingAnAmbientCapability,
            "The game holds rights (capabilities)" },
        RefusalCase { "not named as the game", true, NotNamedAsTheGame, "The process is not the game (Fifa07.exe)" },
        RefusalCase { "not dumpable", true, NotDumpable, "it is not dumpable" }));

} // namespace
