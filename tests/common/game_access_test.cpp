/*
 * Tests the game-memory access layer against a GameStandIn process. It covers finding the game
 * window by class or program name, reading ints, floats and 50-byte text fields, and writing ints
 * at game_memory map addresses, with or without GameUser::Recorder. Each test starts its own
 * GameStandIn and sets its memory through SetInt, SetText or Apply before any read checks it.
 * Failure shows as std::nullopt from a read and false from a write: no game, a stopped game, an
 * unmapped address, or a process the reader may not open. Runs of the separate game reader check
 * that each refused process gets exactly one notice.
 */
#include "common/game_access.h"

#include "common/game_memory_map.h"
#include "common/window_classes.h"
#include "tests/support/game/game_standin_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace common;
namespace map = common::game_memory;
using testsupport::GameStandIn;
using testsupport::GameStandInOptions;

// One byte past the stand-in's settings page: nothing is mapped there.
constexpr std::uint32_t kEndOfSettingsPage = 0x0091B000;

// Counts this process's open descriptors by listing /proc/self/fd. The iterator holds one
// descriptor of its own while listing, but it does so on every call, so two counts can still be
// compared for a leak.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(FindGameWindow, EitherSpellingOfTheClassFindsTheGame)
{
    GameStandIn game;
    EXPECT_EQ(FindGameWindow(), game.window());
    // The lookup with no argument and the lookup with the upper-case class spelling must both
    // reach the same window.
    EXPECT_EQ(FindGameWindow("FIFA 07Class"), game.window());
}

// Wine shows the game's program file where the class would be.
TEST(FindGameWindow, EitherSpellingOfTheClassFindsTheGameAsWineShowsIt)
{
    GameStandIn game(GameStandInOptions::AsUnderWine());
    EXPECT_EQ(FindGameWindow(), game.window());
    EXPECT_EQ(FindGameWindow("FIFA 07Class"), game.window());
    game.SetInt(map::kMatchClock, 2701);
    // value_or(0) turns a failed lookup into window 0, which reads as nothing (see
    // NoGameNoValues), so the check fails plainly instead of dereferencing an empty optional.
    EXPECT_EQ(ReadGameInt(FindGameWindow().value_or(0), map::kMatchClock, GameUser::Recorder), 2701);
}

TEST(FindGameWindow, AnotherWindowsProgramIsNotTheGame)
{
    GameStandInOptions options;
    // Class and instance both name some other program, laid out like the game under the previous
    // test's options, so only the name tells it apart.
    options.instance = options.windowClass = "mirc.exe";
    GameStandIn other(options);
    EXPECT_EQ(FindGameWindow(), std::nullopt);
}

TEST(WindowClasses, TheGamesClassBelongsToItsProgram)
{
    EXPECT_EQ(ProgramOfWindowClass("Fifa 07Class"), "Fifa07.exe");
    EXPECT_EQ(ProgramOfWindowClass("FIFA 07Class"), "Fifa07.exe");
    // The lookup matches the whole class name: without its "Class" ending, or as the lower-case
    // program file, it gives nothing.
    EXPECT_EQ(ProgramOfWindowClass("Fifa 07"), std::nullopt);
    EXPECT_EQ(ProgramOfWindowClass("fifa07.exe"), std::nullopt);
}

TEST(FindGameWindow, AnotherTitleIsNotTheGame)
{
    // The class is right but the title differs, and the lookup still gives nullopt.
    GameStandIn game({ .title = "FIFA 08" });
    EXPECT_EQ(FindGameWindow(), std::nullopt);
}

TEST(GameAccess, IntRoundTrips)
{
    GameStandIn game;
    const GameWindow window = game.window();
    // Zero, both signs and both ends of int32 are covered, so a truncated or sign-changed transfer
    // would show.
    for (std::int32_t value : { 0, 1, -1, 37, 7199, INT32_MAX, INT32_MIN }) {
        SCOPED_TRACE(value);
        game.SetInt(map::kMatchClock, value);
        EXPECT_EQ(ReadGameInt(window, map::kMatchClock), value);
        EXPECT_EQ(ReadGameInt(window, map::kMatchClock, GameUser::Recorder), value);

        // ASSERT stops the loop on a failed write, since the GetInt check after it would only
        // report a misleading mismatch.
        ASSERT_TRUE(WriteGameInt(window, value, map::kStadium));
        EXPECT_EQ(game.GetInt(map::kStadium), value);
    }
}

TEST(GameAccess, WriteTouchesOnlyItsFourBytes)
{
    GameStandIn game;
    // The neighbours four bytes below and above are set to -1, all bits set, so any byte the write
    // spilled into would no longer read as -1.
    game.Apply({ { map::kGameSpeed - 4, -1 }, { map::kGameSpeed + 4, -1 } });
    ASSERT_TRUE(WriteGameInt(game.window(), 2, map::kGameSpeed));
    EXPECT_EQ(game.GetInt(map::kGameSpeed - 4), -1);
    EXPECT_EQ(game.GetInt(map::kGameSpeed), 2);
    EXPECT_EQ(game.GetInt(map::kGameSpeed + 4), -1);
}

TEST(GameAccess, FloatRoundTrips)
{
    GameStandIn game;
    // The values are exact floats compared with EXPECT_EQ, including two adjacent values and a
    // tiny and a huge one, so any conversion on the way would show.
    for (float value : { 14000.0f, 13999.999f, -0.5f, 0.0f, 1e-30f, 3.4e38f }) {
        SCOPED_TRACE(value);
        game.SetFloat(map::kEndMarker, value);
        EXPECT_EQ(ReadGameFloat(game.window(), map::kEndMarker), value);
        EXPECT_EQ(ReadGameFloat(game.window(), map::kEndMarker, GameUser::Recorder), value);
    }
}

// One case for the text field: the raw bytes placed in the game, and the string a read must give
// back.
struct TextCase {
    const char* name;
    std::string bytes; // what the game holds, raw
    std::string text; // what a read gives
};

TEST(GameAccess, TextEndsAtTheFirstZeroByteOrAfterFiftyBytes)
{
    const std::string fifty(50, 'N');
    // The read stops at the first zero byte, as with "Bayer Leverk" dropping the junk after byte
    // 12. With no zero it stops at 50 bytes. Bytes above 0x7f come back unchanged.
    const TextCase cases[] = {
        { "fills all 50 bytes", fifty, fifty },
        { "12 characters, then other bytes", std::string("Bayer Lever\x6b", 12) + std::string("\0junk after", 11),
            "Bayer Leverk" },
        { "empty", std::string(50, '\0'), "" },
        { "ANSI bytes kept", "M\xfcnchen" + std::string(1, '\0'), "M\xfcnchen" },
    };
    GameStandIn game;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        game.SetText(map::kHomeTeamName, std::string(50, 'x')); // no stray zero from an earlier case
        game.SetText(map::kHomeTeamName, c.bytes);
        EXPECT_EQ(ReadGameText(game.window(), map::kHomeTeamName), c.text);
    }
    // The byte after the field is not part of the text.
    game.SetText(map::kAwayTeamName, fifty);
    // Four non-zero bytes sit right after the 50-byte field, and a read running past byte 50 would
    // pick them up.
    game.SetInt(map::kAwayTeamName + 50, 0x41414141);
    EXPECT_EQ(ReadGameText(game.window(), map::kAwayTeamName), fifty);
}

TEST(GameAccess, NoGameNoValues)
{
    EXPECT_EQ(FindGameWindow(), std::nullopt);
    // With no GameStandIn the lookup fails, and window 0 then gives nothing on every read and
    // write.
    const GameWindow none = FindGameWindow().value_or(0);
    EXPECT_EQ(ReadGameInt(none, map::kMatchClock), std::nullopt);
    EXPECT_EQ(ReadGameFloat(none, map::kEndMarker, GameUser::Recorder), std::nullopt);
    EXPECT_EQ(ReadGameText(none, map::kHomeTeamName), std::nullopt);
    EXPECT_FALSE(WriteGameInt(none, 12, map::kStadium));
}

TEST(GameAccess, AGameThatEndedAnswersNoMoreAndANewLookupFindsTheNextOne)
{
    // The optional holds the game so that reset() can destroy it partway through the test, before
    // the next game starts.
    std::optional<GameStandIn> game(std::in_place);
    const GameWindow kept = *FindGameWindow();
    game->SetInt(map::kMatchState, 2);
    ASSERT_EQ(ReadGameInt(kept, map::kMatchState), 2);

    // Stop ends the game process while its object lives, so the kept window value must now give
    // nothing.
    game->Stop();
    EXPECT_EQ(ReadGameInt(kept, map::kMatchState), std::nullopt);
    EXPECT_EQ(ReadGameFloat(kept, map::kEndMarker), std::nullopt);
    EXPECT_EQ(ReadGameText(kept, map::kHomeTeamName), std::nullopt);
    EXPECT_FALSE(WriteGameInt(kept, 12, map::kStadium));
    EXPECT_EQ(FindGameWindow(), std::nullopt);

    // The old game is gone before the next one starts, so only one game window is there to be
    // found.
    game.reset();
    GameStandIn next;
    next.SetInt(map::kMatchState, 0);
    const auto found = FindGameWindow();
    ASSERT_EQ(found, next.window());
    EXPECT_EQ(ReadGameInt(*found, map::kMatchState), 0);
}

TEST(GameAccess, AnUnmappedAddressGivesNoValue)
{
    GameStandIn game;
    const GameWindow window = game.window();
    EXPECT_EQ(ReadGameInt(window, kEndOfSettingsPage), std::nullopt);
    // A 4-byte read starting two bytes before the end spans mapped and unmapped bytes, and it
    // fails as a whole.
    EXPECT_EQ(ReadGameInt(window, kEndOfSettingsPage - 2), std::nullopt); // half of it is there
    EXPECT_EQ(ReadGameFloat(window, kEndOfSettingsPage - 2, GameUser::Recorder), std::nullopt);
    // At -49 the 50-byte field runs one byte past the page and gives nothing. At -50 it just fits
    // and reads as empty text there.
    EXPECT_EQ(ReadGameText(window, kEndOfSettingsPage - 49), std::nullopt);
    EXPECT_EQ(ReadGameText(window, kEndOfSettingsPage - 50), std::string());
    EXPECT_FALSE(WriteGameInt(window, 1, kEndOfSettingsPage));
}

TEST(GameAccess, NoAccessLeavesAHandleOpen)
{
    GameStandIn game;
    const std::size_t before = OpenDescriptors();
    // Twenty rounds of good and failing accesses, so a handle left open on any path, failing ones
    // included, would raise the count.
    for (int i = 0; i < 20; ++i) {
        (void)ReadGameInt(game.window(), map::kMatchClock);
        (void)ReadGameInt(game.window(), kEndOfSettingsPage);
        (void)ReadGameText(game.window(), map::kHomeTeamName, GameUser::Recorder);
        (void)WriteGameInt(game.window(), i, map::kStadium);
        (void)WriteGameInt(game.window(), i, kEndOfSettingsPage);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// The game runs with rights the reader does not have: it still finds the
// window, but every read gives nothing and every write fails.
TEST(GameAccess, AGameThatCannotBeOpenedGivesNothing)
{
    GameStandIn game;
    game.SetInt(map::kMatchClock, 2700);
    const std::string clock = std::to_string(map::kMatchClock);
    // Without the flag the reader opens the game and reads the value, so the "none" results below
    // come from the refusal and not from a broken set-up.
    ASSERT_EQ(testsupport::RunGameReader({ "read-int", clock }), "value 2700");

    // With true the reader cannot open the game, yet it still finds the window and prints its id.
    EXPECT_EQ(testsupport::RunGameReader({ "find" }, true), std::to_string(game.window()));
    EXPECT_EQ(testsupport::RunGameReader({ "read-int", clock }, true), "none");
    EXPECT_EQ(testsupport::RunGameReader({ "read-int", clock, "recorder" }, true), "none");
    EXPECT_EQ(testsupport::RunGameReader({ "read-text", std::to_string(map::kHomeTeamName) }, true), "none");
    EXPECT_EQ(testsupport::RunGameReader({ "write-int", clock, "1" }, true), "failed");
    // The refused write left the value as it was.
    EXPECT_EQ(game.GetInt(map::kMatchClock), 2700);
}

struct RefusalCase {
    const char* name;
    GameStandInOptions game;
    const char* reason; // the part of the notice that tells why
};

// Makes gtest print each parameter by its case name.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class AccessRefusal : public ::testing::TestWithParam<RefusalCase> { };

// Refused again and again, the program says so once, with the reason, and
// reads on without a value.
TEST_P(AccessRefusal, IsToldOnceWithItsReason)
{
    const RefusalCase& c = GetParam();
    GameStandIn game(c.game);
    // Root without the tracing right, as any user's program runs.
    const std::vector<std::string> withoutTracing
        = { "setpriv", "--bounding-set=-sys_ptrace", "--inh-caps=-sys_ptrace" };
    const std::string output
        = testsupport::RunGameReaderAfter(withoutTracing, { "read-int-times", std::to_string(map::kMatchClock), "3" });

    // ParseRefusals sorts the output into "none" results and notices about this game's pid. Three
    // refused reads must give three nones and only one notice.
    const testsupport::RefusalOutput parsed = testsupport::ParseRefusals(output, game.pid());
    EXPECT_EQ(parsed.none, 3) << output;
    ASSERT_EQ(parsed.notices.size(), 1U) << output;
    EXPECT_NE(parsed.notices[0].find(c.reason), std::string::npos) << parsed.notices[0];
}

INSTANTIATE_TEST_SUITE_P(Games, AccessRefusal,
    ::testing::Values(RefusalCase { "game of another user", GameStandInOptions { .asNobody = true },
                          "The game runs as another user" },
        RefusalCase { "game that only a tracer may open", GameStandInOptions { .undumpable = true },
            "The suite's memory gate holds it, and this program found none." }));

TEST(GameAccess, NoRefusalNoNotice)
{
    GameStandIn game;
    game.SetInt(map::kMatchClock, 12);
    // With nothing refused the output is just the two value lines, with no notice.
    EXPECT_EQ(testsupport::RunGameReaderAfter({}, { "read-int-times", std::to_string(map::kMatchClock), "2" }),
        "value 12\nvalue 12\n");
}

TEST(GameAccess, AGameOfAnotherUserIsOpenToRoot)
{
    // The game runs as another user, and this test process still reads and writes it.
    GameStandIn game(GameStandInOptions { .asNobody = true });
    game.SetInt(map::kHomeGoals, 3);
    EXPECT_EQ(ReadGameInt(game.window(), map::kHomeGoals), 3);
    EXPECT_TRUE(WriteGameInt(game.window(), 4, map::kHomeGoals));
    EXPECT_EQ(game.GetInt(map::kHomeGoals), 4);
}

} // namespace
