#include "form_fixture.h"

#include "common/game_memory_map.h"
#include "platform/forms/message_box.h"
#include "platform/message_pump.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "zip_readers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>

namespace patcher::testing {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

namespace memory = common::game_memory;
using testsupport::GameStandIn;

constexpr const char* kWaiting = "Patching in Progess, please start Fifa 07";
constexpr int kPassMs = 500;

namespace fs = std::filesystem;

// The report archives in the folder.
std::vector<fs::path> Archives(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".lps")
            found.push_back(entry.path());
    }
    return found;
}

std::size_t CountLines(const std::string& text)
{
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

bool Patched(const TForm1& form)
{
    return form.StatusText().startsWith("Patched to: Stadium: ");
}

// Counts the writes the run makes into the game, per address.
struct WriteLog {
    explicit WriteLog(TForm1& form)
    {
        form.run().SetWriteObserver(
            [this](std::uint32_t address, std::int32_t value) { writes[address].push_back(value); });
    }
    std::map<std::uint32_t, std::vector<std::int32_t>> writes;
};

// The game settings as the match starts: none of them what the boxes choose.
void SetSettings(GameStandIn& game, std::int32_t stadium, std::int32_t speed, std::int32_t difficulty)
{
    game.Apply({ { memory::kStadium, stadium }, { memory::kGameSpeed, speed }, { memory::kDifficulty, difficulty } });
}

using PatchRunTest = FormTest;

TEST_F(PatchRunTest, WaitsForTheGameThenKeepsTheChosenValues)
{
    for (bool full : { true, false }) {
        SCOPED_TRACE(full ? "full edition" : "reduced edition");
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        WriteLog log(*form);
        form->Button1->click();
        ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == kWaiting; }, 5000));
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button2->isEnabled());
        PumpFor(2 * kPassMs);
        EXPECT_EQ(Text(form->StatusText()), kWaiting) << "still waiting without the game";

        GameStandIn game;
        SetSettings(game, 99, 1, 3);
        ASSERT_TRUE(WaitUntil([&] { return Patched(*form); }, 5000));
        EXPECT_EQ(Text(form->StatusText()),
            "Patched to: Stadium: default, Difficulty: default, Speed: Faster, Length: not yet available");
        EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {}) << "the longest status line";
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_TRUE(form->Button2->isEnabled());

        ASSERT_TRUE(WaitUntil([&] { return game.GetInt(memory::kGameSpeed) == 2; }, 5000));
        PumpFor(3 * kPassMs);
        // "default" leaves a setting alone; a value already right is not
        // written again.
        EXPECT_EQ(game.GetInt(memory::kStadium), 99);
        EXPECT_EQ(game.GetInt(memory::kDifficulty), 3);
        EXPECT_EQ(log.writes.count(memory::kStadium), 0u);
        EXPECT_EQ(log.writes.count(memory::kDifficulty), 0u);
        EXPECT_EQ(log.writes[memory::kGameSpeed], std::vector<std::int32_t> { 2 });

        // The game changes it back: the next pass writes it again. New box
        // entries take effect on the next pass.
        game.SetInt(memory::kGameSpeed, 0);
        form->stadium->setCurrentIndex(2); // "Euro 3"
        form->difficulty->setCurrentIndex(5); // "Uber"
        ASSERT_TRUE(WaitUntil(
            [&] {
                return game.GetInt(memory::kGameSpeed) == 2 && game.GetInt(memory::kStadium) == 37
                    && game.GetInt(memory::kDifficulty) == 4;
            },
            3000));
        EXPECT_EQ(log.writes[memory::kGameSpeed], (std::vector<std::int32_t> { 2, 2 }));

        form->Button2->click();
        EXPECT_EQ(Text(form->StatusText()), "not running");
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button2->isEnabled());
        // The game keeps what was written; nothing is written any more.
        PumpFor(2 * kPassMs);
        game.SetInt(memory::kGameSpeed, 1);
        PumpFor(3 * kPassMs);
        EXPECT_EQ(game.GetInt(memory::kGameSpeed), 1);
        EXPECT_EQ(game.GetInt(memory::kStadium), 37);
    }
}

TEST_F(PatchRunTest, TextTypedBeforeTheFirstPassMeansSlow)
{
    GameStandIn game;
    SetSettings(game, 0, 2, 0);
    const auto form = MakeReducedForm();
    form->gamespeed->lineEdit()->clear();
    QTest::keyClicks(form->gamespeed->lineEdit(), "faster");
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return game.GetInt(memory::kGameSpeed) == 0; }, 5000));
    EXPECT_EQ(form->state().ChosenSpeed, 0);
    EXPECT_EQ(Text(form->StatusText()),
        "Patched to: Stadium: default, Difficulty: default, Speed: faster, Length: not yet available");

    // Once an entry has matched, typed text keeps that value.
    form->gamespeed->setCurrentIndex(2); // "Normal"
    ASSERT_TRUE(WaitUntil([&] { return game.GetInt(memory::kGameSpeed) == 1; }, 5000));
    QTest::keyClicks(form->gamespeed->lineEdit(), "x");
    PumpFor(3 * kPassMs);
    EXPECT_EQ(game.GetInt(memory::kGameSpeed), 1);
    EXPECT_EQ(form->state().ChosenSpeed, 1);
    form->Button2->click();
}

TEST_F(PatchRunTest, GameEndingMidRunLeavesTheRunGoingWithoutEffect)
{
    const auto form = MakeFullForm();
    auto game = std::make_unique<GameStandIn>();
    SetSettings(*game, 0, 0, 0);
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return game->GetInt(memory::kGameSpeed) == 2; }, 5000));
    game->Stop();
    PumpFor(4 * kPassMs);
    EXPECT_TRUE(Patched(*form));
    EXPECT_TRUE(form->Button2->isEnabled());

    // A new "Install Patch" after "Remove Patch" finds a new game.
    form->Button2->click();
    EXPECT_EQ(Text(form->StatusText()), "not running");
    GameStandIn second;
    SetSettings(second, 0, 0, 0);
    form->Button1->click();
    EXPECT_TRUE(WaitUntil([&] { return second.GetInt(memory::kGameSpeed) == 2; }, 5000));
    form->Button2->click();
}

// Takes CAP_SYS_PTRACE out of this process's effective set for its lifetime,
// so another user's process cannot be opened, as for a patcher that is not
// allowed to open the game.
class WithoutTracing {
public:
    WithoutTracing()
    {
        if (::syscall(SYS_capget, &header_, data_) != 0)
            return;
        auto changed = std::to_array(data_);
        changed[0].effective &= ~(1u << CAP_SYS_PTRACE);
        dropped_ = ::syscall(SYS_capset, &header_, changed.data()) == 0;
    }
    ~WithoutTracing()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, data_);
    }
    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_ { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data_[2] {};
    bool dropped_ = false;
};

TEST_F(PatchRunTest, GameThatMayNotBeOpenedIsLeftAloneWhileTheRunGoesOn)
{
    GameStandIn game(testsupport::GameStandInOptions { .asNobody = true });
    SetSettings(game, 5, 0, 0);
    WithoutTracing withoutTracing;
    if (!withoutTracing.dropped() || ::geteuid() != 0)
        GTEST_SKIP() << "needs root with the capability to give up";
    const auto form = MakeFullForm();
    Full(*form).watchPass().watch().MatchPhase = 1;
    game.Apply({ { memory::kMatchState, 2 }, { memory::kMatchClock, 5000 } });
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return Patched(*form); }, 5000));
    PumpFor(4 * kPassMs);
    EXPECT_EQ(game.GetInt(memory::kGameSpeed), 0);
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(Full(*form).watchPass().watch().MatchPhase, 1) << "no match state read, so no report";
    form->Button2->click();
}

TEST_F(PatchRunTest, ClosingWhileWaitingEndsTheRun)
{
    auto form = MakeFullForm();
    form->show();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == kWaiting; }, 5000));
    // "Install Patch" again while waiting starts the wait anew.
    form->Button1->click();
    PumpFor(kPassMs / 2);
    // Closed in the middle of a pause: the run ends there.
    form->close();
    EXPECT_EQ(form->state().LoopState, 3);
    GameStandIn game;
    SetSettings(game, 0, 0, 0);
    PumpFor(3 * kPassMs);
    EXPECT_EQ(game.GetInt(memory::kGameSpeed), 0);
    EXPECT_EQ(Text(form->StatusText()), kWaiting);
    EXPECT_TRUE(form->Button1->isEnabled());
}

// Closed while a pass waits: the rest of that pass is not made, and the
// window may go at once.
TEST_F(PatchRunTest, ClosingDuringAPassEndsTheRunCleanly)
{
    GameStandIn game;
    SetSettings(game, 0, 0, 0);
    auto form = MakeFullForm();
    form->show();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return game.GetInt(memory::kGameSpeed) == 2; }, 5000));
    game.SetInt(memory::kGameSpeed, 0);
    // The next pass starts at once after this pass's messages and then pauses.
    PumpFor(kPassMs / 5);
    form->close();
    form.reset();
    PumpFor(3 * kPassMs);
    EXPECT_EQ(game.GetInt(memory::kGameSpeed), 0);
}

// Lets the run go on until the pass after the first write into the game waits
// in its pause. Nothing of the run happens between this returning and the
// test's next wait, so what the test does next lands in that pause.
bool PauseAfterAWrite(const TForm1& form, const WriteLog& log)
{
    return WaitUntil([&] { return !log.writes.empty() && form.Pausing(); }, 5000);
}

enum class Stop { RemovePatch, CloseWindow };

// "Remove Patch" or closing while a pass waits in its pause: that pass and
// any after it write nothing into the game, whatever the game and the boxes
// hold by then. The pass's match watch still runs after "Remove Patch", as
// when the press is seen at the pass's end; closing ends the program, so
// nothing of the pass is left to do.
TEST_F(PatchRunTest, StopDuringAPauseWritesNothingMore)
{
    struct Case {
        bool full;
        Stop stop;
    };
    const Case cases[] = {
        { true, Stop::RemovePatch },
        { false, Stop::RemovePatch },
        { true, Stop::CloseWindow },
        { false, Stop::CloseWindow },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.full ? "full edition, " : "reduced edition, ")
            + (c.stop == Stop::RemovePatch ? "Remove Patch" : "closing"));
        GameStandIn game;
        SetSettings(game, 0, 0, 0);
        game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 60 } });
        const auto form = c.full ? MakeFullForm() : MakeReducedForm();
        form->show();
        WriteLog log(*form);
        form->Button1->click();
        ASSERT_TRUE(PauseAfterAWrite(*form, log));
        ASSERT_EQ(game.GetInt(memory::kGameSpeed), 2);

        // A new box entry in the same pause is not written either.
        form->difficulty->setCurrentIndex(5); // "Uber"
        if (c.stop == Stop::RemovePatch) {
            form->Button2->click();
            EXPECT_EQ(Text(form->StatusText()), "not running");
        } else {
            form->close();
        }
        game.Apply({ { memory::kGameSpeed, 0 }, { memory::kMatchClock, 200 } });
        PumpFor(3 * kPassMs);
        EXPECT_EQ(game.GetInt(memory::kGameSpeed), 0);
        EXPECT_EQ(game.GetInt(memory::kDifficulty), 0);
        EXPECT_EQ(log.writes[memory::kGameSpeed], std::vector<std::int32_t> { 2 });
        EXPECT_EQ(log.writes.count(memory::kDifficulty), 0u);
        EXPECT_FALSE(form->Pausing()) << "the run has ended";
        if (c.full) {
            EXPECT_EQ(Full(*form).watchPass().watch().MatchPhase, c.stop == Stop::RemovePatch ? 1 : 0);
        }
        if (c.stop == Stop::RemovePatch) {
            EXPECT_TRUE(form->Button1->isEnabled());
            EXPECT_FALSE(form->Button2->isEnabled());
        }
    }
}

// A box changed while a pass waits in its pause: that pass still keeps the
// value it read before its pause, the next pass the new one.
TEST_F(PatchRunTest, BoxChangedDuringAPauseAppliesFromTheNextPass)
{
    for (bool full : { true, false }) {
        SCOPED_TRACE(full ? "full edition" : "reduced edition");
        GameStandIn game;
        SetSettings(game, 0, 0, 0);
        const auto form = full ? MakeFullForm() : MakeReducedForm();
        WriteLog log(*form);
        form->Button1->click();
        ASSERT_TRUE(PauseAfterAWrite(*form, log));
        form->gamespeed->setCurrentIndex(2); // "Normal"
        game.SetInt(memory::kGameSpeed, 0);
        ASSERT_TRUE(WaitUntil([&] { return game.GetInt(memory::kGameSpeed) == 1; }, 5000));
        PumpFor(2 * kPassMs);
        EXPECT_EQ(log.writes[memory::kGameSpeed], (std::vector<std::int32_t> { 2, 2, 1 }));
        EXPECT_EQ(game.GetInt(memory::kGameSpeed), 1);
        form->Button2->click();
    }
}

// The pauses wait in the event loop: during a run the window answers within a
// fraction of a pass, while it waits for the game and while it patches.
TEST_F(PatchRunTest, WindowAnswersDuringTheRun)
{
    const auto form = MakeFullForm();
    form->show();
    const auto slowestAnswer = [&](int rounds) {
        std::chrono::steady_clock::duration slowest {};
        for (int i = 0; i < rounds; ++i) {
            bool answered = false;
            const auto asked = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                form.get(), [&] { answered = true; }, Qt::QueuedConnection);
            EXPECT_TRUE(WaitUntil([&] { return answered; }, 5000));
            slowest = std::max(slowest, std::chrono::steady_clock::now() - asked);
            PumpFor(37); // lands at other points of the pass
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    };

    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == kWaiting; }, 5000));
    EXPECT_LT(slowestAnswer(30), kPassMs / 2) << "waiting for the game";

    GameStandIn game;
    SetSettings(game, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Patched(*form); }, 5000));
    EXPECT_LT(slowestAnswer(30), kPassMs / 2) << "patching";
    form->Button2->click();
}

// A match as the game plays it, seen by the full edition's watcher.
TEST_F(PatchRunTest, WatchedMatchTakesSnapshotsAndIsReportedOnce)
{
    testsupport::ScopedSettings settings(Settings { { "SuiteWebHost", "127.0.0.1:1" },
        { "PrimaryDaytimeServer", "127.0.0.1:1" }, { "FallbackDaytimeServer", "127.0.0.1:1" } });
    ::setenv("HARBINET_REGISTRY_DIR", folder_.c_str(), 1);
    GameStandIn game;
    game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 60 } });
    const auto form = MakeFullForm("127.0.0.1");
    MatchWatch& watch = Full(*form).watchPass().watch();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return Patched(*form); }, 5000));

    game.SetInt(memory::kMatchClock, 200);
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 1; }, 5000));
    EXPECT_EQ(watch.PingStage, 0);
    EXPECT_EQ(watch.Snapshots[0], std::vector<std::string> { "" });

    game.SetInt(memory::kMatchClock, 301);
    ASSERT_TRUE(WaitUntil([&] { return watch.PingStage == 1; }, 5000));
    const std::vector<std::string>& list = watch.Snapshots[0];
    // The first 1024 processes in the system's order: on a busy machine the
    // game and this test, started late, may come after them.
    if (list.size() < 1024) {
        EXPECT_NE(std::find(list.begin(), list.end(), "Fifa07.exe"), list.end());
        EXPECT_NE(std::find(list.begin(), list.end(), "patcher_form_tests"), list.end());
    }
    EXPECT_GE(watch.PingTimes[0], 0);
    EXPECT_LT(watch.PingTimes[0], 2000);
    // Each pass makes the program's folder the current folder.
    EXPECT_EQ(std::filesystem::current_path(), folder_);

    // "Remove Patch" and "Install Patch" again: the watch goes on with the
    // stage it reached.
    form->Button2->click();
    PumpFor(kPassMs);
    form->Button1->click();
    game.SetInt(memory::kMatchClock, 2500);
    ASSERT_TRUE(WaitUntil([&] { return watch.PingStage == 2; }, 5000))
        << "stage " << watch.PingStage << " phase " << watch.MatchPhase << " status " << Text(form->StatusText());
    EXPECT_EQ(watch.Snapshots[0], list);
    EXPECT_EQ(watch.MatchPhase, 1);

    game.SetInt(memory::kMatchState, 2);
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 2; }, 10000));
    EXPECT_EQ(watch.PingStage, 0);
    EXPECT_TRUE(form->Button2->isEnabled()) << "the run goes on after the report";

    // Further passes while the game still shows the match as over write no
    // second report; the one archive holds the snapshots of this match.
    PumpFor(4 * kPassMs);
    EXPECT_EQ(watch.MatchPhase, 2);
    const std::vector<fs::path> archives = Archives(folder_);
    ASSERT_EQ(archives.size(), 1u);
    const auto entries = testsupport::ReadZipWithPython(archives[0]);
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const testsupport::ZipEntryInfo& entry : *entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string> { "match.lst", "processes.lst", "processes1.lst", "processes2.lst" }));
    EXPECT_EQ(CountLines((*entries)[1].content), list.size());
    EXPECT_EQ(CountLines((*entries)[2].content), watch.Snapshots[1].size());
    EXPECT_EQ((*entries)[3].content, "\r\n") << "snapshot 3 was never taken";
    form->Button2->click();
}

// "Remove Patch" and "Install Patch" pressed while the report waits for the
// Internet time: the new run starts once the report is written, and the
// match still gives one report.
TEST_F(PatchRunTest, NewRunDuringTheReportsWaitWritesNoSecondReport)
{
    testsupport::DaytimeServer silent("127.0.0.1", {}, testsupport::DaytimeServer::Mode::kSilent);
    testsupport::ClosedPort closed;
    testsupport::ScopedSettings settings(Settings { { "SuiteWebHost", closed.HostPort() },
        { "PrimaryDaytimeServer", silent.HostPort() }, { "FallbackDaytimeServer", closed.HostPort() } });
    ::setenv("HARBINET_REGISTRY_DIR", folder_.c_str(), 1);
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });

    GameStandIn game;
    game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 250 } });
    const auto form = MakeFullForm();
    MatchWatch& watch = Full(*form).watchPass().watch();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 1; }, 5000));

    // Pressed from the messages handled while the report waits, late enough
    // that a second report would be dated another second than the first and
    // so could not hide under the same archive name.
    bool pressed = false;
    std::optional<std::chrono::steady_clock::time_point> asked;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pressed || silent.Connections() == 0)
            return;
        if (!asked)
            asked = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *asked < std::chrono::milliseconds(1200))
            return;
        pressed = true;
        form->Button2->click();
        form->Button1->click();
    });
    presser.start(10);
    game.SetInt(memory::kMatchState, 2);
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 2; }, 15000));
    EXPECT_TRUE(pressed);
    ASSERT_TRUE(WaitUntil([&] { return Patched(*form); }, 5000)) << "the new run patches";
    PumpFor(3 * kPassMs);
    platform::SetMessagePump({});
    EXPECT_EQ(Archives(folder_).size(), 1u);
    EXPECT_TRUE(form->Button2->isEnabled());
    form->Button2->click();
}

TEST_F(PatchRunTest, ReportThatCannotBeWrittenEndsTheRunWithAnErrorBox)
{
    testsupport::ScopedSettings settings(Settings { { "SuiteWebHost", "127.0.0.1:1" },
        { "PrimaryDaytimeServer", "127.0.0.1:1" }, { "FallbackDaytimeServer", "127.0.0.1:1" } });
    ::setenv("HARBINET_REGISTRY_DIR", folder_.c_str(), 1);
    // A folder where the report's first file should go: it cannot be written.
    std::filesystem::create_directory(folder_ / "match.lst");
    std::vector<std::string> errors;
    platform::forms::SetBoxHandler([&](const platform::forms::BoxRequest& box) {
        if (box.icon == platform::forms::BoxIcon::Error)
            errors.push_back(box.text);
        return platform::forms::BoxAnswer::Ok;
    });

    GameStandIn game;
    game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 250 } });
    const auto form = MakeFullForm();
    MatchWatch& watch = Full(*form).watchPass().watch();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 1; }, 5000));
    game.SetInt(memory::kMatchState, 2);
    ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }, 10000));
    EXPECT_NE(errors[0].find("match.lst"), std::string::npos) << errors[0];
    EXPECT_EQ(watch.MatchPhase, 1) << "the match is still to be reported";

    // The run has ended: nothing is kept in the game any more.
    game.SetInt(memory::kGameSpeed, 0);
    PumpFor(3 * kPassMs);
    EXPECT_EQ(game.GetInt(memory::kGameSpeed), 0);
    EXPECT_EQ(errors.size(), 1u);

    // The next run writes the report while the game still shows the match
    // as over.
    std::filesystem::remove(folder_ / "match.lst");
    form->Button2->click();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return watch.MatchPhase == 2; }, 10000));
    platform::forms::SetBoxHandler({});
    EXPECT_EQ(errors.size(), 1u);
    form->Button2->click();
}

TEST_F(PatchRunTest, PingThatFailsCountsTenThousand)
{
    GameStandIn game;
    game.Apply({ { memory::kMatchState, 0 }, { memory::kMatchClock, 400 } });
    const auto form = MakeFullForm("-bad");
    MatchWatch& watch = Full(*form).watchPass().watch();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return watch.PingStage == 1; }, 5000));
    EXPECT_EQ(watch.PingTimes[0], 10000);
    form->Button2->click();
}

} // namespace
} // namespace patcher::testing
