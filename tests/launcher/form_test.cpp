// The real main window in the test's process on the private X server,
// starting the stand-in tools of an installed tree: every start through the
// menu, the buttons, the tray popup and the switches.
#include "launcher/about_box.h"
#include "launcher/harbinet_ini.h"
#include "launcher/main_form.h"
#include "launcher/news_window.h"
#include "platform/forms/message_box.h"
#include "platform/forms/open_dialog.h"
#include "platform/window.h"
#include "tests/launcher/held_wine.h"
#include "tests/launcher/launcher_tree.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/process/child_process.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/qt/test_application.h"
#include "tests/support/qt/wait_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

namespace launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::WaitUntil;

class LauncherFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::StartTestApplication("Harbinet07", testsupport::TestDisplay::X); }

    void SetUp() override
    {
        previousFolder_ = fs::current_path();
        platform::forms::SetBoxHandler([this](const platform::forms::BoxRequest& request) {
            boxes_.push_back(request);
            return platform::forms::BoxAnswer::Ok;
        });
        platform::forms::SetOpenDialogHandler([this](const platform::forms::OpenDialogRequest& request) {
            dialogs_.push_back(request);
            return chosenDemo_;
        });
    }

    void TearDown() override
    {
        platform::forms::SetBoxHandler({});
        platform::forms::SetOpenDialogHandler({});
        fs::current_path(previousFolder_);
    }

    std::unique_ptr<TMainForm> MakeForm()
    {
        auto form = std::make_unique<TMainForm>(tree_.appDir());
        form->GameDir = tree_.gameDir();
        return form;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes_)
            texts.push_back(box.text);
        return texts;
    }

    LauncherTree tree_;
    testsupport::LoopbackHttpServer web_;
    testsupport::ScopedSettings settings_ { { { "SuiteWebHost", web_.HostPort() },
        { "TamberloWindowTitle", "Tamberlo Direct IP Test" } } };
    std::vector<platform::forms::BoxRequest> boxes_;
    std::vector<platform::forms::OpenDialogRequest> dialogs_;
    std::optional<fs::path> chosenDemo_;
    fs::path previousFolder_;
};

// Triggers one menu or tray item, or clicks one button, by object name.
void Trigger(TMainForm& form, const std::string& name)
{
    if (auto* button = form.findChild<QPushButton*>(QString::fromStdString(name))) {
        button->click();
        return;
    }
    auto* action = form.findChild<QAction*>(QString::fromStdString(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

struct StartRow {
    const char* handler;
    std::vector<const char*> triggers; // items and buttons
    const char* switchText; // nullptr: no switch
    const char* program; // relative to the launcher's folder; "game" for the game
    std::vector<std::string> expectedArgs; // after argv[0]
    const char* folder; // the started program's folder, relative; "" = the launcher's
    const char* folderAfter;
};

std::vector<StartRow> StartRows()
{
    return {
        { "launchClick", { "launch", "Button5", "Vennick1" }, "-Vennick", "Vennick/VennickGUI", { "-Harbinet" },
            "Vennick", "" },
        { "N111Click", { "N111", "Original1" }, "-Quaylet1.1", "Quaylet/Quaylet1.11", { "-Harbinet" }, "Quaylet",
            "Quaylet" },
        { "N151Click", { "N151", "Button2", "WorldClass1" }, "-Quaylet1.5", "Quaylet/Quaylet1.52", { "-Harbinet" },
            "Quaylet", "Quaylet" },
        { "Recorder1Click", { "Recorder1", "Button4", "Recorder2" }, "-ReelwickRecorder", "Reelwick/ReelwickRecorder",
            {}, "Reelwick", "Reelwick" },
        { "Player1Click", { "Player1", "Player2" }, nullptr, "Reelwick/ReelwickPlayer", {}, "Reelwick", "Reelwick" },
        { "PingrovebyArdel1Click", { "PingrovebyArdel1", "Button1", "Lag1" }, "-Pingrove", "Pingrove/Pingrove", {},
            "Pingrove", "Pingrove" },
        { "TamberlobyColm1Click", { "TamberlobyColm1", "TamberlobyColmery1" }, "-DirectIP", "Tamberlo/Tamberlo", {}, "",
            "" },
        { "Button6Click", { "Button6" }, nullptr, "game", {}, "", "" },
    };
}

// The argv[0] each start passes: the program path with ".exe", the empty
// text for the recorder, the demo folder for the viewer, the launcher's
// folder + "Fifa07.exe" for the game.
std::string ExpectedArgv0(const fs::path& appDir, const std::string& program)
{
    if (program == "Reelwick/ReelwickRecorder")
        return "";
    if (program == "Reelwick/ReelwickPlayer")
        return (appDir / "Reelwick" / "").string();
    if (program == "game")
        return (appDir / "Fifa07.exe").string();
    return (appDir / program).string() + ".exe";
}

// The terminal of the test's own standard input; empty when none.
std::string OwnTerminal()
{
    const char* terminal = ::isatty(STDIN_FILENO) ? ::ttyname(STDIN_FILENO) : nullptr;
    return terminal ? terminal : "";
}

TEST_F(LauncherFormTest, EveryItemButtonTrayItemAndSwitchStartsItsProgramAsTheTableSays)
{
    tree_.InstallAllTools();
    WriteSetting(tree_.appDir(), "Tamberlo", "OK");
    fs::path demo = tree_.root() / "some demo.F07D";
    std::ofstream(demo) << "demo";
    chosenDemo_ = demo;
    auto form = MakeForm();

    for (const StartRow& row : StartRows()) {
        std::vector<std::string> ways;
        for (const char* trigger : row.triggers)
            ways.push_back(trigger);
        if (row.switchText)
            ways.push_back(row.switchText);
        for (const std::string& way : ways) {
            SCOPED_TRACE(std::string(row.handler) + " through " + way);
            tree_.ClearRecords();
            boxes_.clear();
            fs::current_path(tree_.appDir());
            if (way.starts_with("-"))
                form->FormCreate({ way, "-IP" });
            else
                Trigger(*form, way);

            const auto records = tree_.WaitForRecords(1, 5s);
            ASSERT_EQ(records.size(), 1u);
            const StartRecord& started = records.front();
            const std::string program = row.program;
            EXPECT_EQ(started.program, program == "game" ? tree_.gameDir() / "Fifa07" : tree_.appDir() / program);
            std::vector<std::string> expectedArgv { ExpectedArgv0(tree_.appDir(), program) };
            expectedArgv.insert(expectedArgv.end(), row.expectedArgs.begin(), row.expectedArgs.end());
            EXPECT_EQ(started.argv, expectedArgv);
            auto inLauncher = [&](const char* folder) { return *folder ? tree_.appDir() / folder : tree_.appDir(); };
            EXPECT_EQ(started.cwd, inLauncher(row.folder));
            EXPECT_EQ(fs::current_path(), inLauncher(row.folderAfter));
            EXPECT_TRUE(boxes_.empty());
            if (program == "Reelwick/ReelwickRecorder") {
                // A console program: in a terminal window of its own.
                EXPECT_FALSE(started.terminal.empty());
                EXPECT_NE(started.terminal, OwnTerminal());
            }
        }
    }
}

TEST_F(LauncherFormTest, AMissingProgramGivesItsNotFoundMessageAndTheFolderAsAfterAStart)
{
    WriteSetting(tree_.appDir(), "Tamberlo", "OK");
    fs::create_directories(tree_.appDir() / "Reelwick");
    const fs::path demo = tree_.root() / "x.f07d";
    std::ofstream(demo) << "demo";
    chosenDemo_ = demo;
    auto form = MakeForm();
    form->GameDir = tree_.root() / "no game here";

    const std::pair<const char*, const char*> cases[] = {
        { "launch", "VennickGUI.exe not found!" },
        { "N111", "Quaylet1.11.exe not found!" },
        { "N151", "Quaylet1.52.exe not found!" },
        { "Recorder1", "ReelwickRecorder.exe not found!" },
        { "Player1", "ReelwickPlayer.exe not found!" },
        { "PingrovebyArdel1", "Pingrove.exe not found!" },
        { "TamberlobyColm1", "Tamberlo.exe not found!" },
        { "Button6", "Fifa07.exe not found!" },
    };
    for (const auto& [item, message] : cases) {
        SCOPED_TRACE(item);
        boxes_.clear();
        Trigger(*form, item);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, message);
        EXPECT_EQ(boxes_[0].caption, "Harbinet07");
        EXPECT_EQ(boxes_[0].icon, platform::forms::BoxIcon::None);
    }
    // The panel's start goes back to the launcher's folder after a failure.
    boxes_.clear();
    Trigger(*form, "launch");
    EXPECT_EQ(fs::current_path(), tree_.appDir());
    EXPECT_TRUE(tree_.Records().empty());
}

// A Windows game started through a Wine bridge that answers only when the
// test lets it (as Wine does while it updates its prefix): the click returns
// at once, the window answers meanwhile, and "not found" comes only for a
// game that is not there, wherever other starts have moved the current
// folder meanwhile.
TEST_F(LauncherFormTest, AWindowsStartLeavesTheWindowAnsweringWhileTheBridgeWorks)
{
    tree_.InstallAllTools();
    HeldWine wine(tree_.root() / "held wine");
    const fs::path windowsGame = tree_.root() / "windows game";
    struct Case {
        const char* name;
        bool gameThere;
        bool bareName; // no game folder: "Fifa07.exe" in the current folder
        const char* answer; // none: the bridge never runs
        const char* startedWhileHeld; // an item that changes the current folder
        bool removeWhileHeld;
        std::vector<std::string> messages;
        bool turnedAwayFirst = false; // Wine turns the first run away
    };
    const Case cases[] = {
        { "a start the bridge makes", true, false, "started", nullptr, false, {} },
        { "a start Wine turns away once", true, false, "started", nullptr, false, {}, true },
        { "a start the bridge fails", true, false, "failed", nullptr, false, {} },
        { "a game removed meanwhile", true, false, "failed", nullptr, true, { "Fifa07.exe not found!" } },
        { "a bare name, the folder changed meanwhile", true, true, "failed", "N111", false, {} },
        { "no game", false, false, nullptr, nullptr, false, { "Fifa07.exe not found!" } },
    };
    auto form = MakeForm();
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        boxes_.clear();
        fs::remove_all(windowsGame);
        fs::create_directories(windowsGame);
        if (run.gameThere)
            std::ofstream(windowsGame / "Fifa07.exe") << "MZ a Windows program";
        form->GameDir = run.bareName ? fs::path() : windowsGame;
        fs::current_path(run.bareName ? windowsGame : tree_.appDir());

        Trigger(*form, "Button6");
        if (!run.answer) {
            EXPECT_EQ(Messages(), run.messages);
            EXPECT_FALSE(wine.TakeStarted()) << "the bridge ran";
            continue;
        }
        // The click has returned while the bridge is held, and the window
        // handles its messages.
        bool ticked = false;
        QTimer::singleShot(0, form.get(), [&ticked] { ticked = true; });
        std::optional<int> bridge;
        ASSERT_TRUE(WaitUntil([&] { return ticked && (bridge || (bridge = wine.TakeStarted())); }, 10s));
        EXPECT_FALSE(Gone(*bridge)) << "the bridge was ended";
        EXPECT_TRUE(boxes_.empty());
        if (run.startedWhileHeld)
            Trigger(*form, run.startedWhileHeld);
        if (run.removeWhileHeld)
            fs::remove(windowsGame / "Fifa07.exe");

        if (run.turnedAwayFirst) {
            // The launcher runs the bridge again and watches the new run.
            ASSERT_TRUE(wine.Release("away"));
            ASSERT_TRUE(WaitUntil([&] { return Gone(*bridge); }, 10s));
            std::optional<int> again;
            ASSERT_TRUE(WaitUntil([&] { return (again = wine.TakeStarted()).has_value(); }, 60s)) << "not run again";
            bridge = again;
            EXPECT_TRUE(boxes_.empty());
        }
        // Released; the launcher collects the bridge when it answers.
        ASSERT_TRUE(wine.Release(run.answer)) << "the bridge no longer waits";
        ASSERT_TRUE(WaitUntil([&] { return Gone(*bridge); }, 10s)) << "the answer was not taken";
        EXPECT_EQ(Messages(), run.messages);
    }
}

// Wine or its bridge missing, or Wine that cannot run, keep a Windows game
// that is there from starting: the message says which, never "not found".
TEST_F(LauncherFormTest, AWindowsStartWithoutWineOrItsBridgeSaysWhatIsMissing)
{
    const fs::path windowsGame = tree_.root() / "windows game";
    fs::create_directories(windowsGame);
    std::ofstream(windowsGame / "Fifa07.exe") << "MZ a Windows program";
    // A `wine` that the system refuses to run.
    const fs::path unrunnable = tree_.root() / "unrunnable wine";
    fs::create_directories(unrunnable);
    std::ofstream(unrunnable / "wine") << "#!/bin/sh\nexit 0\n";
    fs::permissions(unrunnable / "wine", fs::perms(0644));
    const fs::path noBridge = tree_.root() / "nowhere" / "WineBridge.exe";

    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> bridge; // none: the installed one
        std::vector<std::string> saying;
    };
    const Case cases[] = {
        { "no wine", tree_.toolsOnPath().string(), std::nullopt, { "Fifa07.exe", "needs Wine", "Install Wine" } },
        { "a wine that cannot run", unrunnable.string() + ":" + tree_.toolsOnPath().string(), std::nullopt,
            { "Fifa07.exe", "could not be started", "Permission denied" } },
        { "no bridge", std::getenv("PATH"), noBridge.string(), { "Fifa07.exe", "Wine bridge", noBridge.string() } },
    };
    auto form = MakeForm();
    form->GameDir = windowsGame;
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        boxes_.clear();
        testsupport::ScopedEnv path("PATH", run.path);
        std::optional<testsupport::ScopedEnv> bridge;
        if (run.bridge)
            bridge.emplace("HARBINET_WINE_BRIDGE", *run.bridge);
        Trigger(*form, "Button6");
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string& text = boxes_[0].text;
        EXPECT_FALSE(text.ends_with(" not found!")) << text;
        for (const std::string& part : run.saying)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        EXPECT_EQ(boxes_[0].caption, "Harbinet07");
    }
}

TEST_F(LauncherFormTest, WithoutAnyTerminalTheRecorderIsNotStartedAndTheMessageNamesWhatToInstall)
{
    tree_.InstallAllTools();
    auto form = MakeForm();
    // Only the tree's own tools on PATH, none of them a terminal.
    testsupport::ScopedEnv path("PATH", tree_.toolsOnPath().string());
    testsupport::ScopedEnv terminal("TERMINAL", "");
    ::unsetenv("TERMINAL");
    for (const std::string way : { "Recorder1", "Button4", "Recorder2", "-ReelwickRecorder" }) {
        SCOPED_TRACE(way);
        boxes_.clear();
        if (way.starts_with("-"))
            form->FormCreate({ way });
        else
            Trigger(*form, way);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].caption, "Harbinet07");
        EXPECT_NE(boxes_[0].text.find("ReelwickRecorder.exe"), std::string::npos) << boxes_[0].text;
        EXPECT_NE(boxes_[0].text.find("Install xterm"), std::string::npos) << boxes_[0].text;
        EXPECT_EQ(fs::current_path(), tree_.appDir() / "Reelwick");
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(tree_.Records().empty());
}

TEST_F(LauncherFormTest, WithoutAGameFolderTheGameIsLookedForByItsBareName)
{
    auto form = MakeForm();
    form->GameDir.clear();
    fs::current_path(tree_.appDir());
    Trigger(*form, "Button6");
    ASSERT_EQ(Messages(), std::vector<std::string> { "Fifa07.exe not found!" });

    // The bare name is found in the current folder.
    tree_.InstallTool("Fifa07");
    boxes_.clear();
    Trigger(*form, "Button6");
    const auto records = tree_.WaitForRecords(1, 5s);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, tree_.appDir() / "Fifa07");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LauncherFormTest, TheGameInheritsTheFolderOfTheToolStartedLast)
{
    tree_.InstallAllTools();
    auto form = MakeForm();
    form->show();
    ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }, 5s));
    EXPECT_EQ(fs::current_path(), tree_.appDir()) << "the window's first show";

    Trigger(*form, "Button4");
    Trigger(*form, "Button6");
    const auto records = tree_.WaitForRecords(2, 5s);
    ASSERT_EQ(records.size(), 2u);
    const auto game = std::find_if(
        records.begin(), records.end(), [&](const StartRecord& r) { return r.program == tree_.gameDir() / "Fifa07"; });
    ASSERT_NE(game, records.end());
    EXPECT_EQ(game->cwd, tree_.appDir() / "Reelwick");
}

TEST_F(LauncherFormTest, ARunningPanelOrMonitorComesToTheFrontAndNothingStarts)
{
    tree_.InstallAllTools();
    auto form = MakeForm();
    const std::pair<const char*, const char*> cases[] = {
        { "launch", "Vennick GUI by Tarrow" },
        { "PingrovebyArdel1", "Pingrove - Version: 1.8 - International" },
    };
    for (const auto& [item, caption] : cases) {
        SCOPED_TRACE(item);
        testsupport::ChildProcess running({ STANDIN_TOOL_PATH, "--window", caption });
        ASSERT_TRUE(WaitUntil([&] { return platform::FindWindow(std::nullopt, caption).has_value(); }, 5s));
        fs::current_path(tree_.root());
        Trigger(*form, item);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(tree_.Records().empty());
        EXPECT_TRUE(boxes_.empty());
        // The panel's look-up leaves the folder alone; the monitor's comes
        // after its folder change.
        EXPECT_EQ(fs::current_path(), std::string(item) == "launch" ? tree_.root() : tree_.appDir() / "Pingrove");
    }
}

// A "Harbinet.ini" that cannot be read (here a folder of that name) reads as
// a missing one, and its writes fail without a word, as every failed write
// of the launcher's settings does: the window opens, the readme comes as for
// a first start, and the tool starts.
TEST_F(LauncherFormTest, ASettingsFileThatCannotBeReadActsAsAMissingOne)
{
    tree_.InstallAllTools();
    std::ofstream(tree_.appDir() / "Tamberlo" / "Readme.txt") << "readme";
    fs::create_directory(HarbinetIni(tree_.appDir()));
    auto form = MakeForm();
    form->show();
    EXPECT_EQ(ReadSetting(tree_.appDir(), "News", "de", kNewsBufferSize), "de");
    Trigger(*form, "TamberlobyColm1");
    const auto records = tree_.WaitForRecords(2, 5s);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].program, tree_.toolsOnPath() / "notepad");
    EXPECT_EQ(records[1].program, tree_.appDir() / "Tamberlo" / "Tamberlo");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(fs::is_directory(HarbinetIni(tree_.appDir())));
}

TEST_F(LauncherFormTest, TheDirectIpReadmeIsShownOnceThroughNotepadAndThenTheToolStarts)
{
    tree_.InstallAllTools();
    std::ofstream(tree_.appDir() / "Tamberlo" / "Readme.txt") << "readme";
    auto form = MakeForm();

    struct Case {
        std::optional<std::string> storedKey;
        bool readmeShown;
    };
    const Case cases[] = {
        { std::nullopt, true },
        { "OK", false },
        { "ok", true },
        { "OK ", false }, // blanks around a value are not part of it
        { "OKAY", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedKey ? "key \"" + *c.storedKey + "\"" : "no key");
        fs::remove(HarbinetIni(tree_.appDir()));
        if (c.storedKey)
            WriteSetting(tree_.appDir(), "Tamberlo", *c.storedKey);
        tree_.ClearRecords();
        Trigger(*form, "TamberlobyColm1");
        const auto records = tree_.WaitForRecords(c.readmeShown ? 2 : 1, 5s);
        ASSERT_EQ(records.size(), c.readmeShown ? 2u : 1u);
        if (c.readmeShown) {
            // Notepad ran first, and the tool only after it had ended.
            EXPECT_EQ(records[0].program, tree_.toolsOnPath() / "notepad");
            EXPECT_EQ(records[0].argv,
                (std::vector<std::string> { "", (tree_.appDir() / "Tamberlo" / "Readme.txt").string() }));
        }
        EXPECT_EQ(records.back().program, tree_.appDir() / "Tamberlo" / "Tamberlo");
        EXPECT_EQ(ReadSetting(tree_.appDir(), "Tamberlo", "", kTamberloBufferSize), "OK");
    }

    // Without the readme no editor starts (it would offer to create the
    // file), and the key is written all the same.
    fs::remove(tree_.appDir() / "Tamberlo" / "Readme.txt");
    fs::remove(HarbinetIni(tree_.appDir()));
    tree_.ClearRecords();
    Trigger(*form, "TamberlobyColm1");
    const auto withoutReadme = tree_.WaitForRecords(1, 5s);
    ASSERT_EQ(withoutReadme.size(), 1u);
    EXPECT_EQ(withoutReadme[0].program, tree_.appDir() / "Tamberlo" / "Tamberlo");
    EXPECT_EQ(ReadSetting(tree_.appDir(), "Tamberlo", "", kTamberloBufferSize), "OK");
    std::ofstream(tree_.appDir() / "Tamberlo" / "Readme.txt") << "readme";

    // Without any notepad the key is written all the same.
    fs::remove(tree_.toolsOnPath() / "notepad");
    fs::remove(HarbinetIni(tree_.appDir()));
    ::setenv("PATH", tree_.toolsOnPath().c_str(), 1);
    tree_.ClearRecords();
    Trigger(*form, "TamberlobyColm1");
    EXPECT_EQ(ReadSetting(tree_.appDir(), "Tamberlo", "", kTamberloBufferSize), "OK");
    EXPECT_EQ(tree_.WaitForRecords(1, 5s).size(), 1u);
}

TEST_F(LauncherFormTest, TheDemoHandOverCopiesTheChosenFileAndLeavesMatchWholeWhenItIsChosenItself)
{
    tree_.InstallAllTools();
    const fs::path match = tree_.appDir() / "Reelwick" / "Match.f07d";
    auto form = MakeForm();

    // Cancelled: nothing copied, started or changed.
    std::ofstream(match) << "old demo";
    chosenDemo_.reset();
    fs::current_path(tree_.root());
    Trigger(*form, "Player1");
    EXPECT_TRUE(tree_.Records().empty());
    EXPECT_EQ(fs::current_path(), tree_.root());
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].extension, ".f07d");
    EXPECT_EQ(dialogs_[0].filterName, "Reelwick Files(*.f07d)");

    const fs::path other = tree_.root() / "elsewhere" / "CUP FINAL.F07D";
    fs::create_directories(other.parent_path());
    std::ofstream(other) << std::string(70000, 'x');
    const std::pair<fs::path, std::string> picks[] = {
        { other, std::string(70000, 'x') }, { match, std::string(70000, 'x') }, // that very file stays whole
    };
    for (const auto& [picked, content] : picks) {
        SCOPED_TRACE(picked.string());
        tree_.ClearRecords();
        chosenDemo_ = picked;
        Trigger(*form, "Player1");
        ASSERT_EQ(tree_.WaitForRecords(1, 5s).size(), 1u);
        std::ifstream in(match, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(match.parent_path()), fs::directory_iterator()), 3)
        << "no temporary file left beside the two programs and the demo";
}

TEST_F(LauncherFormTest, OnlyTheFirstArgumentIsASwitchAndItMustMatchExactly)
{
    tree_.InstallAllTools();
    auto form = MakeForm();
    const std::vector<std::vector<std::string>> nothing = {
        {},
        { "-quaylet1.5" },
        { "-Quaylet1.52" },
        { "Quaylet1.5" },
        { "" },
        { "-IPx", "-Quaylet1.5" },
    };
    for (const auto& arguments : nothing)
        form->FormCreate(arguments);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(tree_.Records().empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LauncherFormTest, FormShowShowsTheNewsWindowUnlessNewsIsExactlyOff)
{
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { std::nullopt, true },
        { "off", false },
        { "Off", true },
        { "offline", true }, // cut to "offl"
        { "en", true },
    };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored.value_or("missing"));
        fs::remove(HarbinetIni(tree_.appDir()));
        if (stored)
            WriteSetting(tree_.appDir(), "News", *stored);
        auto form = MakeForm();
        TNews news(form.get(), tree_.appDir(), "1.1.7.0");
        form->News = &news;
        fs::current_path(tree_.root());
        form->show();
        WaitUntil([&] { return form->isVisible(); }, 5s);
        EXPECT_EQ(news.isVisible(), shown);
        EXPECT_EQ(fs::current_path(), tree_.appDir());
        form->News = nullptr;
    }
}

TEST_F(LauncherFormTest, ClosingTheMainWindowRemovesTheNewsPage)
{
    auto form = MakeForm();
    std::ofstream(tree_.appDir() / "tmp.htm") << "<p>news</p>";
    fs::current_path(tree_.root());
    form->show();
    Trigger(*form, "exit");
    EXPECT_FALSE(fs::exists(tree_.appDir() / "tmp.htm"));
    EXPECT_EQ(fs::current_path(), tree_.appDir());
    // And again with no page at all.
    auto second = MakeForm();
    second->show();
    EXPECT_TRUE(second->close());
}

} // namespace
} // namespace launcher::testing

namespace launcher::testing {
namespace {

TEST_F(LauncherFormTest, WithoutATrayHostTheLauncherRunsWithoutIconAndMinimisesAsANormalWindow)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto form = MakeForm();
    EXPECT_FALSE(form->TrayIcon1->isVisible());
    form->show();
    ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }, 5s));
    form->showMinimized();
    WaitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(form->HiddenInTray());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace launcher::testing

namespace launcher::testing {
namespace {

// The About box shows the program's picture: the application's icon, which
// the main window gives the whole application.
TEST_F(LauncherFormTest, TheAboutBoxShowsTheApplicationsPicture)
{
    auto form = MakeForm();
    TForm4 box(form.get(), "1.1.7.0");
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
}

// Every label and caption of the main window and the About box shows whole
// in the font they really use.
TEST_F(LauncherFormTest, EveryTextShowsWhole)
{
    auto form = MakeForm();
    form->show();
    EXPECT_EQ(testsupport::ClippedTexts(form.get()), std::vector<std::string> {});
    TForm4 box(form.get(), "1.1.7.0");
    box.show();
    EXPECT_EQ(testsupport::ClippedTexts(&box), std::vector<std::string> {});
}

// The buttons' font often stands in for a wider one; no caption is clipped
// ("Reelwick Rec" was).
TEST_F(LauncherFormTest, CaptionsFitTheirButtons)
{
    auto form = MakeForm();
    form->show();
    for (QPushButton* button :
        { form->Button1, form->Button2, form->Button3, form->Button4, form->Button5, form->Button6 }) {
        // Where the style draws the caption, inside the button's frame.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), label.width())
            << button->text().toStdString();
    }
    EXPECT_EQ(form->Button3->font().pixelSize(), 16) << "a short caption keeps its size";
}

} // namespace
} // namespace launcher::testing
