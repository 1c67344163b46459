// The suite against the game as Wine runs it: a Windows stand-in named
// "Fifa07.exe" under Wine, in a Wine prefix of this test program's own, under
// openbox on the test's private X server. One prefix, one window manager and
// one game for the whole program: starting Wine costs seconds.
#include "common/game_access.h"
#include "common/game_memory_map.h"
#include "patcher/process_snapshot.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "replay/demo_reader.h"
#include "replay/recorder/game_reads.h"
#include "replay/recorder/sample.h"
#include "tests/patcher/form_fixture.h"
#include "tests/replay/demo_record_expect.h"
#include "tests/replay/recorder/match_moment.h"
#include "tests/replay/recorder/recorder_process.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/wine/wine_prefix.h"
#include "tests/support/wine/wine_process.h"
#include "tests/support/x/window_manager.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace memory = common::game_memory;
using namespace std::chrono_literals;
using recordertest::MatchMoment;
using testsupport::GameStandIn;

// What every test here shares, made once for the program.
class WineDesktop : public ::testing::Environment {
public:
    // Runs once before any test. Writing the registry needs the prefix, and the registry values
    // must be saved before the game starts. The game's window must appear under a running window
    // manager, because the recorder test minimises it through that manager.
    void SetUp() override
    {
        prefix_ = std::make_unique<testsupport::WinePrefix>();
        prefix_->UseInThisProcess();
        // What the game's installer and the online service write, as Windows
        // programs write it: through Wine's registry, saved to the prefix's
        // files when its server ends.
        const auto reg = [this](const std::vector<std::string>& arguments) {
            // ASSERT inside a lambda returns only from the lambda, so a failing reg call marks the
            // program failed but SetUp goes on. arguments[2] is the key path, so the message names
            // the key that failed.
            ASSERT_EQ(testsupport::RunInPrefix(*prefix_, arguments), 0) << arguments[2];
        };
        reg({ "reg", "add", "HKCU\\Software\\EA SPORTS\\EA Sports Online", "/v", "user", "/d", "Tarrow", "/f" });
        // /reg:32 writes into the 32-bit view of the machine hive. The test below reads the key
        // under the same path.
        reg({ "reg", "add", "HKLM\\Software\\EA SPORTS\\FIFA 07", "/v", "Install Dir", "/d",
            "C:\\Program Files (x86)\\EA SPORTS\\FIFA 07\\", "/f", "/reg:32" });
        // Only after both writes, so the saved files hold both values whatever later processes of
        // the prefix do.
        prefix_->KillAll();
        manager_ = std::make_unique<testsupport::WindowManager>();
        testsupport::GameStandInOptions options;
        options.windowsProgram = WINE_GAME_STANDIN_PATH;
        options.wineProgram = "Fifa07.exe";
        game_ = std::make_unique<GameStandIn>(options);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the game first, then the window manager, then the prefix.
        game_.reset();
        manager_.reset();
        prefix_.reset(); // ends every process of the prefix
    }

    // Valid only between SetUp and TearDown; outside that span the pointers are empty.
    static GameStandIn& Game() { return *game_; }
    static const testsupport::WinePrefix& Prefix() { return *prefix_; }

private:
    static inline std::unique_ptr<testsupport::WinePrefix> prefix_;
    static inline std::unique_ptr<testsupport::WindowManager> manager_;
    static inline std::unique_ptr<GameStandIn> game_;
};

// Googletest takes ownership of the environment. Registering it during static initialisation makes
// it run before the first test.
const auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new WineDesktop);

TEST(GameUnderWine, IsFoundByEitherSpellingOfItsClass)
{
    GameStandIn& game = WineDesktop::Game();
    EXPECT_EQ(common::FindGameWindow(), game.window());
    EXPECT_EQ(common::FindGameWindow("FIFA 07Class"), game.window());
    EXPECT_EQ(platform::FindWindow("Fifa 07Class", "FIFA 07"), std::nullopt) << "Wine shows no Windows class";
    EXPECT_EQ(platform::WindowProcessId(game.window()), game.pid());
}

TEST(GameUnderWine, ProcessListsNameItFifa07Exe)
{
    const int pid = WineDesktop::Game().pid();
    // Three independent views each report the Windows executable's name: by pid, in the patcher's
    // snapshot, and in the platform snapshot, which is optional and must be present.
    EXPECT_EQ(platform::ProcessExecutableName(pid), "Fifa07.exe");
    const std::vector<std::string> patcherList = patcher::TakeProcessSnapshot();
    EXPECT_NE(std::find(patcherList.begin(), patcherList.end(), "Fifa07.exe"), patcherList.end());
    const auto snapshot = platform::SnapshotProcessNames();
    ASSERT_TRUE(snapshot);
    EXPECT_NE(std::find(snapshot->begin(), snapshot->end(), "Fifa07.exe"), snapshot->end());
}

TEST(GameUnderWine, ValuesAreReadAndWrittenAtTheGamesAddresses)
{
    GameStandIn& game = WineDesktop::Game();
    game.SetInt(memory::kMatchClock, 2701);
    game.SetFloat(memory::kEndMarker, 14000.0F);
    // Thirteen bytes with a NUL in the middle. The reader stops at the NUL, so the junk after it
    // must not appear.
    game.SetText(memory::kHomeTeamName, std::string("Bayer 04\0junk", 13));
    const common::GameWindow window = *common::FindGameWindow();
    EXPECT_EQ(common::ReadGameInt(window, memory::kMatchClock), 2701);
    // Reading as the recorder's user gives the same value as the default user.
    EXPECT_EQ(common::ReadGameInt(window, memory::kMatchClock, common::GameUser::Recorder), 2701);
    EXPECT_EQ(common::ReadGameFloat(window, memory::kEndMarker), 14000.0F);
    EXPECT_EQ(common::ReadGameText(window, memory::kHomeTeamName), "Bayer 04");
    // WriteGameInt takes the value before the address, the reverse of SetInt's order.
    EXPECT_TRUE(common::WriteGameInt(window, 37, memory::kStadium));
    EXPECT_EQ(game.GetInt(memory::kStadium), 37);
}

// The game's installer and the online service wrote into Wine's registry;
// the suite reads both there.
TEST(GameUnderWine, RegistryValuesOfWindowsProgramsAreRead)
{
    // The suite's own registry folder sits beside the prefix. The variable is unset at the end so
    // later tests use their default.
    const fs::path own = WineDesktop::Prefix().path().parent_path() / "suite-registry";
    ::setenv("HARBINET_REGISTRY_DIR", own.c_str(), 1);
    // The path is spelled "SOFTWARE" here but "Software" when written. Windows registry paths
    // ignore case, and the test expects the key found.
    const auto online = platform::registry::Key::Create(
        platform::registry::Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->ReadString("user"), "Tarrow");
    const auto game
        = platform::registry::Key::Create(platform::registry::Hive::LocalMachine, "SOFTWARE\\EA SPORTS\\FIFA 07");
    ASSERT_TRUE(game);
    // The trailing backslash written in SetUp must come back unchanged.
    EXPECT_EQ(game->ReadString("Install Dir"), "C:\\Program Files (x86)\\EA SPORTS\\FIFA 07\\");
    ::unsetenv("HARBINET_REGISTRY_DIR");
}

using PatcherUnderWine = patcher::testing::FormTest;

TEST_F(PatcherUnderWine, KeepsTheThreeSettingsInTheGame)
{
    GameStandIn& game = WineDesktop::Game();
    // Every setting starts at a known value, so the waits below can only succeed once the patcher
    // writes.
    game.Apply({ { memory::kStadium, 0 }, { memory::kGameSpeed, 0 }, { memory::kDifficulty, 0 },
        { memory::kMatchState, 1 }, { memory::kMatchClock, 0 } });
    // Both editions of the form patch the same running game. Each pass ends with the three
    // settings back at 0, so the next pass starts alike.
    for (const bool full : { true, false }) {
        SCOPED_TRACE(full ? "full edition" : "reduced edition");
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        form->stadium->setCurrentIndex(2); // "Euro 3"
        form->difficulty->setCurrentIndex(5); // "Uber"
        form->Button1->click();
        // The patcher writes in the background, so the test polls for up to 5000. It expects index
        // 2 of the stadium list to write 37, index 5 of difficulty to write 4, and speed 2
        // although the speed box is left as it is.
        ASSERT_TRUE(patcher::testing::WaitUntil(
            [&] {
                return game.GetInt(memory::kStadium) == 37 && game.GetInt(memory::kGameSpeed) == 2
                    && game.GetInt(memory::kDifficulty) == 4;
            },
            5000));
        EXPECT_TRUE(form->StatusText().startsWith("Patched to: Stadium: Euro 3, Difficulty: Uber, Speed: Faster"));
        // The game changes them back; the next passes write them again.
        game.Apply({ { memory::kStadium, 12 }, { memory::kGameSpeed, 1 }, { memory::kDifficulty, 0 } });
        // EXPECT rather than ASSERT, so a failing rewrite still reaches Button2 and the reset.
        EXPECT_TRUE(patcher::testing::WaitUntil(
            [&] {
                return game.GetInt(memory::kStadium) == 37 && game.GetInt(memory::kGameSpeed) == 2
                    && game.GetInt(memory::kDifficulty) == 4;
            },
            5000));
        form->Button2->click();
        game.Apply({ { memory::kStadium, 0 }, { memory::kGameSpeed, 0 }, { memory::kDifficulty, 0 } });
    }
}

TEST(RecorderUnderWine, SampleHoldsTheGamesValuesAndTheMinimisedFlag)
{
    GameStandIn& game = WineDesktop::Game();
    const MatchMoment moment { 2712, 3 };
    // takeSample reads the game's memory as the recorder does and builds one demo record, compared
    // field by field with what the moment expects.
    game.Apply(moment.GameMemory());
    std::optional<replay::DemoRecord> record = reelwick::takeSample();
    ASSERT_TRUE(record);
    replaytest::ExpectSameRecord(*record, moment.Expected());

    // Minimised by the window manager, as the user would.
    game.Iconify();
    // Iconifying reaches the game asynchronously, so the test waits for the recorder's flag before
    // sampling.
    EXPECT_TRUE(recordertest::WaitUntil([] { return reelwick::quited() == 1; }, 5s));
    record = reelwick::takeSample();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->minimised, 1);
    // Restored, and waited for, so later tests see the window as it was.
    game.Restore();
    EXPECT_TRUE(recordertest::WaitUntil([] { return reelwick::quited() == 0; }, 5s));
}

// The recorder program itself, recording the game under Wine into its demo.
TEST(RecorderUnderWine, RecordsTheMatch)
{
    GameStandIn& game = WineDesktop::Game();
    const MatchMoment moment { 1234, 5 };
    game.Apply(moment.GameMemory());
    std::random_device random;
    // A random folder name keeps runs that share the temporary folder apart.
    const fs::path base = fs::temp_directory_path() / ("reelwick-wine-" + std::to_string(random()));
    const fs::path folder = base / "Reelwick";
    fs::create_directories(folder);
    std::vector<replay::DemoRecord> records;
    {
        // The recorder runs while this block lasts. It gets the folder and "match Host Client" on
        // its input, and it ends before the folder is removed.
        recordertest::RecorderProcess recorder(folder, "match Host Client\n");
        // Reparses the whole demo from its start on each poll. It stops at the first record that
        // is not complete, which can be the one the recorder is still writing, and needs at least
        // two records.
        const auto readRecords = [&] {
            records.clear();
            std::FILE* file = std::fopen((folder / "match.f07d").c_str(), "rb");
            if (file == nullptr)
                return false;
            const replay::DemoStart start = replay::ReadDemoStart(file);
            for (;;) {
                const replay::RecordRead read = replay::ReadDemoRecord(file, start.form);
                if (read.status != replay::RecordStatus::Complete)
                    break;
                records.push_back(read.record);
            }
            std::fclose(file);
            return records.size() >= 2;
        };
        // On failure, the recorder's output and error output explain why.
        EXPECT_TRUE(recordertest::WaitUntil(readRecords)) << recorder.Output() << recorder.Errors();
        EXPECT_EQ(recorder.Output().find("Cannot open the memory"), std::string::npos);
    }
    fs::remove_all(base);
    ASSERT_FALSE(records.empty());
    // The last record is compared with the expected values rounded as the demo stores them.
    replaytest::ExpectSameRecord(records.back(), recordertest::RoundedAsRead(moment.Expected()));
}

} // namespace
