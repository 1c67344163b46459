// The real panel program: found by its caption, the database library put in
// place (or left alone) at every start, and a window that shows although
// the web host never answers.
#include "panel_process.h"

#include "common/external_ip.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/files/small_disk.h"
#include "tests/support/servers/loopback_http_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace botpanel::testing {
namespace {

namespace fs = std::filesystem;

// A last-resort guard: an instrumented build on a machine whose every core
// is busy can take many seconds to show a window. The start-up lookup's own
// bound is tested against a start of the same kind, below.
constexpr int kWindowWaitMs = 60'000;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder_ / "app");
        fs::create_directories(folder_ / "win" / "system32");
        fs::copy_file(VENNICK_GUI_PATH, folder_ / "app" / "VennickGUI");
        web_.Serve(common::kIpPagePath, 200, "<IP>192.0.2.1</IP>");
        WriteSettings(web_.HostPort());
    }

    void WriteSettings(const std::string& webHost) const
    {
        std::ofstream(folder_ / "settings.txt") << "SuiteWebHost=" << webHost
                                                << "\nPrimaryDaytimeServer=127.0.0.1:9\nFallbackDaytimeServer="
                                                   "127.0.0.1:9\nIrcNetworkHost=127.0.0.7\n";
    }

    PanelStart Start(std::optional<std::string> windir) const
    {
        PanelStart start;
        start.program = folder_ / "app" / "VennickGUI";
        start.environment = {
            { "HARBINET_SETTINGS", (folder_ / "settings.txt").string() },
            { "XDG_DATA_HOME", (folder_ / "data").string() },
            { "windir", std::move(windir) },
        };
        return start;
    }

    static void Write(const fs::path& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::optional<std::string> Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path Library() const { return folder_ / "win" / "system32" / "libmysql.dll"; }

    testsupport::ScratchFolder scratch_;
    const fs::path folder_ = scratch_.path();
    testsupport::LoopbackHttpServer web_;
};

TEST_F(ProgramTest, LibraryIsCopiedOnlyWhenShippedAndNotYetThere)
{
    struct Case {
        const char* name;
        std::optional<std::string> shipped;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        { "copied", "client library", std::nullopt, "client library" },
        { "existing file kept", "client library", "older library", "older library" },
        { "nothing shipped", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder_ / "app" / "vennick.dll");
        fs::remove(Library());
        if (c.shipped)
            Write(folder_ / "app" / "vennick.dll", *c.shipped);
        if (c.before)
            Write(Library(), *c.before);
        PanelProcess panel(Start((folder_ / "win").string()));
        // The window is shown after the copy.
        ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
        EXPECT_EQ(Read(Library()), c.after);
    }
}

// What stands at the library's name in the system folder, even a link that
// leads nowhere, is left as it is: the copy makes no file outside the
// system folder. A shipped library that is no file (a FIFO that no one
// writes) is not waited on: the window shows and nothing is copied.
TEST_F(ProgramTest, TheLibraryCopyFollowsNoLinkAndWaitsOnNoFifo)
{
    const fs::path system32 = folder_ / "win" / "system32";
    const fs::path outside = folder_ / "outside.dll";
    struct Case {
        const char* name;
        bool linkAtTarget;
        bool fifoShipped;
    };
    for (const Case& run : { Case { "a dangling link at the library's name", true, false },
             Case { "a FIFO shipped as the library", false, true } }) {
        SCOPED_TRACE(run.name);
        fs::remove(folder_ / "app" / "vennick.dll");
        fs::remove_all(system32);
        fs::create_directories(system32);
        if (run.fifoShipped)
            ASSERT_EQ(::mkfifo((folder_ / "app" / "vennick.dll").c_str(), 0644), 0);
        else
            Write(folder_ / "app" / "vennick.dll", "client library");
        if (run.linkAtTarget)
            fs::create_symlink(outside, Library());

        PanelProcess panel(Start((folder_ / "win").string()));
        ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
        EXPECT_FALSE(fs::exists(outside));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(system32))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, run.linkAtTarget ? std::vector<std::string> { "libmysql.dll" } : std::vector<std::string> {});
        if (run.linkAtTarget) {
            EXPECT_EQ(fs::read_symlink(Library()), outside);
        }
    }
}

TEST_F(ProgramTest, WithoutWindirTheCopyGoesToTheSuitesOwnWindowsFolder)
{
    Write(folder_ / "app" / "vennick.dll", "client library");
    const bool rootFolderBefore = fs::exists("/system32");
    for (const std::optional<std::string>& windir : { std::optional<std::string>(), std::optional<std::string>("") }) {
        fs::remove_all(folder_ / "data");
        PanelProcess panel(Start(windir));
        ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
        EXPECT_EQ(Read(folder_ / "data" / "harbinet07" / "windows" / "system32" / "libmysql.dll"), "client library");
        EXPECT_EQ(fs::exists("/system32"), rootFolderBefore);
    }
}

TEST_F(ProgramTest, SystemFolderWithoutWriteAccessIsLeftAloneSilently)
{
    fs::permissions(folder_, fs::perms(0755));
    Write(folder_ / "app" / "vennick.dll", "client library");
    PanelStart start = Start((folder_ / "win").string());
    start.asNobody = true;
    PanelProcess panel(start);
    ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
    EXPECT_FALSE(fs::exists(Library()));
}

// The real program with its system folder on a full disk: the window shows, no
// cut library is left behind, and the next start, with room again, copies it.
TEST_F(ProgramTest, AFullSystemFolderGetsNoCutLibraryAndTheNextStartCopiesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    const std::string library(20000, 'L');
    Write(folder_ / "app" / "vennick.dll", library);
    testsupport::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.ready());
    fs::create_directories(disk.Path("win/system32"));
    disk.Fill();
    {
        PanelProcess panel(Start(disk.Path("win").string()));
        ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
    }
    EXPECT_EQ(disk.Names(), (std::vector<std::string> { "win", "win/system32" }));

    disk.Free();
    PanelProcess panel(Start(disk.Path("win").string()));
    ASSERT_TRUE(panel.WaitForWindowMs(kWindowWaitMs));
    EXPECT_EQ(Read(disk.Path("win/system32/libmysql.dll")), library);
}

// Without the start-up lookup's own bound of 2 s the window would wait for
// the HTTP client's usual time-outs (10 s to connect, 20 s in all). A start
// on a busy machine can itself take several seconds, so each start is
// measured against the same start whose lookup fails at once.
TEST_F(ProgramTest, WindowShowsWhenTheWebHostNeverAnswers)
{
    constexpr int kAnyStartMs = 120'000;
    constexpr int kBoundAndSlackMs = 8'000;
    const auto shownAfter = [&](const PanelStart& start) {
        PanelProcess panel(start);
        return panel.WaitForWindowMs(kAnyStartMs);
    };

    // Accepted and never answered, against a host that refuses at once.
    WriteSettings("127.0.0.1:1");
    const auto refused = shownAfter(Start((folder_ / "win").string()));
    ASSERT_TRUE(refused);
    WriteSettings(web_.HostPort());
    web_.SetSilent(true);
    const auto silent = shownAfter(Start((folder_ / "win").string()));
    ASSERT_TRUE(silent);
    EXPECT_LT(*silent, *refused + kBoundAndSlackMs);

    // Not even a refusal: the connection attempt goes nowhere. In the same
    // network, its own loopback refuses at once.
    PanelStart start = Start((folder_ / "win").string());
    start.blackHoleNetwork = true;
    WriteSettings("127.0.0.1:1");
    const auto unreachable = shownAfter(start);
    ASSERT_TRUE(unreachable);
    WriteSettings(std::string(kBlackHoleAddress) + ":80");
    const auto blackHole = shownAfter(start);
    ASSERT_TRUE(blackHole);
    EXPECT_LT(*blackHole, *unreachable + kBoundAndSlackMs);
}

} // namespace
} // namespace botpanel::testing
