// The real ReelwickPlayer in a folder of its own on the test's private X
// server, following the "temp.f07d" that the real ReelwickRecorder writes from
// the game stand-in; what it shows is read back from its window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

#include "platform/window.h"
#include "replay/demo_reader.h"
#include "replay/demo_writer.h"
#include "replay/recorder/recorder_addresses.h"
#include "tests/replay/recorder/recorder_process.h"
#include "tests/support/game/game_standin_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using recordertest::WaitUntil;

// FindWindow matches this caption alone, with no window class given.
constexpr const char* kCaption = "ReelwickPlayer V2 Testversion";
// Player 1's pixel colour. Record players 2 and 12 are expected in other colours, so this colour
// marks where player 1 is drawn.
constexpr std::uint32_t kFirstPlayerColor = 0x921111;

enum class Sound {
    // SDL's silent driver chosen, as the test script does for every test.
    DummyDriver,
    // No driver chosen and no sound device to be found, wherever the test
    // runs: no sound server, no ALSA device, no OSS device.
    NoDevice,
};

// The real viewer started in `folder`, its console output kept beside it.
class ViewerProcess {
public:
    // The child moves into folder, sends stderr to viewer.err beside it, sets the drivers and
    // execs the viewer with folder as its one argument. Status 126 means the chdir failed and 127
    // means the exec failed. The parent returns without waiting.
    ViewerProcess(const fs::path& folder, bool dummyVideo, Sound sound = Sound::DummyDriver)
        : errors_(folder.parent_path() / "viewer.err")
    {
        // Not created here. NoDevice points PulseAudio's socket and AUDIODEV at it so that neither
        // can be opened.
        const fs::path nothing = folder.parent_path() / "no-sound-device";
        const fs::path emptyAlsaConfig = folder.parent_path() / "alsa.conf";
        // Written before the fork, so the child only has to set variables.
        if (sound == Sound::NoDevice)
            std::ofstream(emptyAlsaConfig).flush();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            // Mode "w" truncates the file for each viewer started. Errors() reads it back.
            std::freopen(errors_.c_str(), "w", stderr);
            if (sound == Sound::DummyDriver) {
                ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            } else {
                ::unsetenv("SDL_AUDIODRIVER");
                ::setenv("PULSE_SERVER", ("unix:" + nothing.string()).c_str(), 1);
                ::setenv("ALSA_CONFIG_PATH", emptyAlsaConfig.c_str(), 1);
                ::setenv("AUDIODEV", nothing.c_str(), 1);
            }
            // A real window on the test's X display, unless a test never looks at one.
            if (dummyVideo)
                ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            else
                ::unsetenv("SDL_VIDEODRIVER");
            ::execl(VIEWER_PATH, VIEWER_PATH, folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ViewerProcess()
    {
        // A viewer that has not been reaped is killed and reaped, so it never outlives the test.
        // This includes one that outlived a timed-out WaitForExit.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Returns the exit code, -1 when the viewer ended by a signal, or nullopt when it is still
    // running at the timeout. The cached status_ answers later calls after the child is reaped.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout)
    {
        WaitUntil(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_)
                    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_.has_value();
            },
            timeout);
        return status_;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    std::string Errors() const { return recordertest::ReadWholeFile(errors_); }

private:
    pid_t pid_ = -1;
    fs::path errors_;
    std::optional<int> status_;
};

// The viewer window's pixels, read from the X server.
class Screenshot {
public:
    explicit Screenshot(platform::WindowHandle window)
    {
        std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
        if (!display)
            return;
        // Reads a fixed 800×600 area. A null image leaves pixels_ empty, and the callers' polls
        // try again.
        XImage* image = XGetImage(display.get(), window, 0, 0, 800, 600, AllPlanes, ZPixmap);
        if (image == nullptr)
            return;
        pixels_.resize(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels_[static_cast<std::size_t>(y * 800 + x)] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
    }
    bool valid() const { return !pixels_.empty(); }
    // Does no bounds check. Callers must check valid() and keep 0 ≤ x < 800 and 0 ≤ y < 600.
    std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * 800 + x)]; }
    // True if any pixel in the half-open rectangle [x0, x1) × [y0, y1) has exactly this colour. It
    // is used for text, whose exact pixels are not fixed.
    bool Shows(int x0, int y0, int x1, int y1, std::uint32_t color) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == color)
                    return true;
        return false;
    }
    // A picture of what the viewer showed, for a person to look at.
    void SaveAsPpm(const fs::path& path) const
    {
        std::ofstream out(path, std::ios::binary);
        // Binary PPM: this header, then three bytes per pixel, red first.
        out << "P6\n800 600\n255\n";
        for (std::uint32_t pixel : pixels_) {
            const char rgb[3]
                = { static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel) };
            out.write(rgb, 3);
        }
    }

private:
    std::vector<std::uint32_t> pixels_;
};

using GameValues = std::vector<std::pair<std::uint32_t, std::variant<std::int32_t, float>>>;

// A moment of the match: players in two rows of eleven, record player 1 at
// the ground values given, the ball on the centre spot.
GameValues Moment(std::int32_t clock, std::int32_t homeGoals, float firstPlayerA, float firstPlayerB)
{
    // The value at address + 8 is the one the expectations turn into screen x (x = 394 − v / 10).
    // The value at the address itself gives y (y = 212 + v / 10). The ball at 0, 0 is therefore at
    // (394, 212).
    GameValues values {
        { reelwick::kAwayGoalsAddress, 0 },
        { reelwick::kHomeGoalsAddress, homeGoals },
        { reelwick::kHomeTeamIdAddress, 3 },
        { reelwick::kAwayTeamIdAddress, 5 },
        { reelwick::kBallHeightAddress, 20.0f },
        { reelwick::kBallPositionAddress + 8, 0.0f },
        { reelwick::kBallPositionAddress, 0.0f },
    };
    for (std::size_t p = 0; p < replay::kRecordPlayerSlots.size(); ++p) {
        const std::uint32_t address = reelwick::PlayerPositionAddress(replay::kRecordPlayerSlots[p]);
        // Example: p = 1 gives (150 − 30) × 10 = 1200, so x = 274, which is 244 + 30. p = 11 gives
        // 1500 and 1000, which is (244, 312).
        float first = (150.0f - 30.0f * static_cast<float>(p % 11)) * 10.0f;
        float second = (p < 11 ? -1000.0f : 1000.0f);
        if (p == 0) {
            first = firstPlayerA;
            second = firstPlayerB;
        }
        values.emplace_back(address + 8, first);
        values.emplace_back(address, second);
    }
    values.emplace_back(reelwick::kClockAddress, clock);
    return values;
}

// Stops at the first record not reported Complete, so a record still being written is not counted.
// Returns 0 when the file cannot be opened.
std::size_t WholeRecords(const fs::path& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return 0;
    const replay::DemoStart start = replay::ReadDemoStart(file.get());
    std::size_t count = 0;
    while (replay::ReadDemoRecord(file.get(), start.form).status == replay::RecordStatus::Complete)
        ++count;
    return count;
}

class ViewerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named with the process id and test name so that parallel runs keep apart. remove_all
        // clears anything a killed earlier run left behind. viewer.err and alsa.conf land here,
        // beside folder_, and go with it in TearDown.
        base_ = fs::temp_directory_path()
            / ("viewer_e2e_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        folder_ = base_ / "Reelwick";
        fs::create_directories(folder_);
        for (const char* name : { "background.png", "ball.png", "jubel.wav", "verdana.ttf" })
            fs::copy_file(fs::path(VIEWER_DATA_DIR) / name, folder_ / name);
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    fs::path folder_;
};

TEST_F(ViewerEndToEndTest, FollowsTheDemoTheRecorderWrites)
{
    testsupport::GameStandIn game;
    // Applied before the recorder starts, so its first records hold this moment. By the mapping,
    // 1500 and −1000 give (244, 112).
    game.Apply(Moment(600, 0, 1500.0f, -1000.0f)); // record player 1 at (244, 112)
    recordertest::RecorderProcess recorder(folder_, "temp Anna Bert\n");
    // Two complete records must exist before the copy is made.
    ASSERT_TRUE(WaitUntil([&] { return WholeRecords(folder_ / "temp.f07d") >= 2; }));
    // The launcher hands the viewer its demo as "Match.f07d".
    fs::copy_file(folder_ / "temp.f07d", folder_ / "Match.f07d");

    ViewerProcess viewer(folder_, false);
    std::optional<platform::WindowHandle> window;
    // The assignment inside the lambda keeps the last lookup, so window holds the handle that was
    // found.
    ASSERT_TRUE(WaitUntil([&] { return (window = platform::FindWindow(std::nullopt, kCaption)).has_value(); }))
        << viewer.Errors();

    std::optional<Screenshot> shot;
    auto showsFirstPlayerAt = [&](int x, int y) {
        // Each call takes a new screenshot, so after the wait the checks below read the very frame
        // that matched.
        shot.emplace(*window);
        return shot->valid() && shot->At(x, y) == kFirstPlayerColor;
    };
    ASSERT_TRUE(WaitUntil([&] { return showsFirstPlayerAt(244, 112); })) << viewer.Errors();
    if (const char* path = std::getenv("VIEWER_SCREENSHOT"))
        shot->SaveAsPpm(path);
    EXPECT_EQ(shot->At(20, 420), 0x267A2Cu) << "the pitch";
    EXPECT_EQ(shot->At(394, 212), 0xFAFAFAu) << "the ball on the centre spot";
    EXPECT_EQ(shot->At(244 + 30, 112), 0xE41111u) << "record player 2";
    EXPECT_EQ(shot->At(244, 312), 0x18215Du) << "record player 12";
    EXPECT_TRUE(shot->Shows(10, 500, 300, 525, 0x1219AD)) << "host label";
    EXPECT_TRUE(shot->Shows(150, 500, 500, 525, 0xC81313)) << "client label";
    EXPECT_TRUE(shot->Shows(10, 450, 150, 478, 0x000000)) << "clock";
    EXPECT_EQ(shot->At(780, 580), 0x079D07u) << "green lamp";

    // The match goes on: the recorder appends, the viewer follows "temp.f07d".
    game.Apply(Moment(601, 1, -2000.0f, 0.0f)); // record player 1 at (594, 212)
    // −2000 and 0 give (394 + 200, 212 + 0) = (594, 212).
    EXPECT_TRUE(WaitUntil([&] { return showsFirstPlayerAt(594, 212); }));
    EXPECT_NE(shot->At(244, 112), kFirstPlayerColor);

    // A tap of F12 anywhere on the display jumps 1750 records on, past the end
    // of the demo: the end screen with its red lamp.
    {
        std::unique_ptr<Display, int (*)(Display*)> keyboard(XOpenDisplay(nullptr), XCloseDisplay);
        ASSERT_TRUE(keyboard);
        const KeyCode f12 = XKeysymToKeycode(keyboard.get(), XK_F12);
        // The press and release travel on a connection of their own. XSync makes the server take
        // both events before the wait below starts.
        XTestFakeKeyEvent(keyboard.get(), f12, True, CurrentTime);
        XTestFakeKeyEvent(keyboard.get(), f12, False, CurrentTime);
        XSync(keyboard.get(), False);
    }
    EXPECT_TRUE(WaitUntil([&] {
        shot.emplace(*window);
        // The lamp corner turns from green to this red when the viewer has jumped past the last
        // record.
        return shot->valid() && shot->At(780, 580) == 0xE22020u;
    }));
    EXPECT_NE(shot->At(594, 212), kFirstPlayerColor);

    // Closing the window ends the viewer cleanly.
    viewer.Signal(SIGTERM);
    // Exit status 0 after SIGTERM. Errors() is shown if not.
    EXPECT_EQ(viewer.WaitForExit(10s), 0) << viewer.Errors();
    // With the dummy driver chosen, the "no sound device" message must not appear.
    EXPECT_EQ(viewer.Errors().find("no sound device"), std::string::npos) << "the chosen driver opened";
    recorder.Stop();
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Each search restarts one past the last match, so overlapping matches count. "aaa" holds "aa"
    // twice. An empty part counts text.size() + 1.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A machine without sound (CI's is one) still replays, in silence, and says
// so once; goals, whose sound would play, change nothing else.
TEST_F(ViewerEndToEndTest, ReplaysInSilenceWithoutASoundDevice)
{
    {
        // Written directly, without a recorder. The block ends the writer before the viewer
        // starts.
        auto demo = replay::DemoWriter::Create((folder_ / "Match.f07d").string());
        ASSERT_TRUE(demo);
        replay::DemoHeader header;
        header.hostName = "Anna";
        header.clientName = "Bert";
        ASSERT_TRUE(demo->WriteHeader(header));
        for (int clock = 600; clock < 620; ++clock) {
            replay::DemoRecord record;
            record.clock = clock;
            // Twenty records with clocks 600 to 619. The home score turns to 1 at clock 610, where
            // a goal sound would play.
            record.homeGoals = clock < 610 ? 0 : 1;
            record.homeTeamId = 3;
            record.awayTeamId = 5;
            ASSERT_TRUE(demo->AppendRecord(record));
        }
    }
    ViewerProcess viewer(folder_, false, Sound::NoDevice);
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(WaitUntil([&] { return (window = platform::FindWindow(std::nullopt, kCaption)).has_value(); }))
        << viewer.Errors();
    EXPECT_TRUE(WaitUntil([&] {
        const Screenshot shot(*window);
        // The pitch and the green lamp together mean frames are being drawn despite the missing
        // device.
        return shot.valid() && shot.At(20, 420) == 0x267A2Cu && shot.At(780, 580) == 0x079D07u;
    })) << "the pitch and the green lamp of a running replay";
    // The goal comes after 10 frames of 200 ms, the end after 20.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Screenshot shot(*window);
            return shot.valid() && shot.At(780, 580) == 0xE22020u;
        },
        60s))
        << "the end of the demo";
    viewer.Signal(SIGTERM);
    EXPECT_EQ(viewer.WaitForExit(10s), 0) << viewer.Errors();
    // Exactly once, even though the goal would have played a sound.
    EXPECT_EQ(Occurrences(viewer.Errors(), "ReelwickPlayer: no sound device"), 1u) << viewer.Errors();
}

TEST_F(ViewerEndToEndTest, MissingDemoEndsWithAMessageAndStatusOne)
{
    // SetUp copies no demo, so Match.f07d is missing. Dummy video is used because no window is
    // looked at.
    ViewerProcess viewer(folder_, true);
    EXPECT_EQ(viewer.WaitForExit(20s), 1);
    EXPECT_NE(viewer.Errors().find("Match.f07d"), std::string::npos) << viewer.Errors();
}

} // namespace
