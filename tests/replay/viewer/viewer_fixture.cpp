/*
 * Runs the viewer's own functions inside the test process, without a window or sound device. SetUp
 * makes a temporary folder holding the data files, makes it the current directory, selects SDL's
 * dummy drivers, sends each wait_ms call into waits_, and answers key state from keys_. A test
 * writes its demo with WriteDemo before Start, which runs init, load_files and start_replay in
 * that order. Each Frame then plays one frame with the given keys held. Pixel and BackgroundPixel
 * read the results. TearDown undoes SetUp in reverse order.
 */
#include "tests/replay/viewer/viewer_fixture.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/key_state.h"

namespace viewertest {
namespace fs = std::filesystem;

namespace {
// RecordWait captures nothing, so it reaches the test's vector through this pointer. SetUp sets
// the pointer and TearDown clears it; while it is null, waits are dropped.
std::vector<Uint32>* g_waits = nullptr;
void RecordWait(Uint32 milliseconds)
{
    if (g_waits != nullptr)
        g_waits->push_back(milliseconds);
}
} // namespace

replay::DemoRecord MatchRecord(int clock, int homeGoals, int awayGoals, int homeTeam, int awayTeam)
{
    replay::DemoRecord record;
    record.clock = clock;
    record.homeGoals = homeGoals;
    record.awayGoals = awayGoals;
    record.homeTeamId = homeTeam;
    record.awayTeamId = awayTeam;
    record.ballHeight = 73;
    record.ball = { 0, 0 };
    for (std::size_t p = 0; p < record.players.size(); ++p) {
        // Two rows of eleven across the pitch, 30 pixels apart.
        const float column = static_cast<float>(p % 11);
        const float row = p < 11 ? -1.0f : 1.0f;
        // Column 0 of row -1 gives (1500, -1000). p = 12 has column 1 and row 1, which gives
        // (1200, 1000); every player therefore lands on a place of its own.
        record.players[p] = { (150.0f - 30.0f * column) * 10.0f, row * 100.0f * 10.0f };
    }
    return record;
}

replay::DemoHeader Header(const std::string& host, const std::string& client)
{
    replay::DemoHeader header;
    header.hostName = host;
    header.clientName = client;
    header.session.numbers = { 3, 12, 4, 11, 2, 25, 36, 44, 50 };
    return header;
}

void ViewerTest::SetUp()
{
    // Saved so that TearDown can go back there before it removes folder_.
    previousFolder_ = fs::current_path();
    folder_ = fs::temp_directory_path()
        / ("viewer_test_" + std::to_string(::getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* name : { "background.png", "ball.png", "jubel.wav" })
        fs::copy_file(fs::path(VIEWER_DATA_SOURCE) / name, folder_ / name);
    fs::copy_file(VIEWER_FONT_SOURCE, folder_ / "verdana.ttf");
    fs::current_path(folder_);

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_waits = &waits_;
    wait_ms = RecordWait;
    goalSoundsPlayed = 0;
    // The lambda captures this; TearDown therefore removes the source before the fixture goes.
    platform::SetKeyStateSource([this](int key) { return keys_.count(key) != 0; });
}

void ViewerTest::TearDown()
{
    // Start sets started_ only after init and load_files succeed, and cleans up by itself when
    // they fail. clean_up therefore never runs twice.
    if (started_)
        clean_up();
    platform::SetKeyStateSource({});
    g_waits = nullptr;
    // Leaves folder_ before removing it, so the process is not left inside a removed directory.
    fs::current_path(previousFolder_);
    fs::remove_all(folder_);
}

void ViewerTest::WriteDemo(const std::string& content, const std::string& name)
{
    std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc) << content;
}

void ViewerTest::AppendDemo(const std::string& content, const std::string& name)
{
    std::ofstream(folder_ / name, std::ios::binary | std::ios::app) << content;
}

// Clocks first to last inclusive; homeGoalsFrom 0 means no goal. For example, Records(1, 5, 3)
// gives home goals 0, 0, 1, 1, 1.
std::string ViewerTest::Records(int first, int last, int homeGoalsFrom)
{
    std::string text;
    for (int clock = first; clock <= last; ++clock)
        text += MatchRecord(clock, homeGoalsFrom != 0 && clock >= homeGoalsFrom ? 1 : 0).Format();
    return text;
}

bool ViewerTest::Start()
{
    // start_replay is reached only when both earlier steps succeed. Its own failure still leaves
    // started_ true, so TearDown cleans up after it.
    if (!init() || !load_files()) {
        clean_up();
        return false;
    }
    started_ = true;
    return start_replay();
}

void ViewerTest::Frame(std::set<int> keys)
{
    keys_ = std::move(keys);
    // A frame that is not Shown fails the test. keys_ then holds only for that one call.
    ASSERT_EQ(play_frame(), FrameResult::Shown);
    keys_.clear();
}

std::uint32_t ViewerTest::Pixel(int x, int y)
{
    // pitch is in bytes; dividing by 4 gives the row length in 32-bit pixels. The mask keeps
    // 0xRRGGBB.
    return static_cast<const std::uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0xFFFFFF;
}

std::uint32_t ViewerTest::BackgroundPixel(int x, int y)
{
    // The pitch is kept run-length encoded for blitting; locking decodes it,
    // so its pixels are copied once per loaded picture.
    static const SDL_Surface* copied = nullptr;
    // Cached by surface pointer. A newly loaded background surface is copied again, and repeated
    // reads cost nothing.
    static std::vector<std::uint32_t> pixels;
    if (copied != background) {
        SDL_LockSurface(background);
        const auto* data = static_cast<const std::uint32_t*>(background->pixels);
        pixels.assign(data, data + background->h * (background->pitch / 4));
        SDL_UnlockSurface(background);
        copied = background;
    }
    // The index is y × (pitch / 4) + x over the copy. Example: pitch 3200 puts (10, 2) at 2 × 800
    // + 10 = 1610.
    return pixels[static_cast<std::size_t>(y * (background->pitch / 4) + x)] & 0xFFFFFF;
}

} // namespace viewertest
