// A monitored match from start to log file: the monitor's windows in a
// process of their own, inside a network namespace with one adapter, against
// a time server and the league's web server on its loopback address. The
// first run is killed in the middle, the second resumes the temporary log and
// closes it; the league's rule reads both runs back from the log file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lagmonitor/core/log_decoder.h"
#include "log_fixture.h"
#include "net_namespace.h"
#include "platform/codec.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/process/child_process.h"
#include "tests/support/process/poll_until.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/servers/time_server.h"
#include "tests/support/x/window_close.h"

extern char** environ;

namespace lagmonitor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kPassword[] = "LeagueReadsThis";
constexpr char kCaption[] = "Pingrove - Version: 1.8 - International";

// The environment of the programs started: the test's own, and in the
// sanitizer build a leak suppression file that adds the D-Bus library (Qt's
// bus thread keeps a buffer of it at exit) to the suppressions in use.
std::vector<std::string> ChildEnvironment(const fs::path& folder)
{
    std::vector<std::string> environment;
    std::string lsan_options;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).rfind("LSAN_OPTIONS=", 0) == 0)
            lsan_options = *entry + std::strlen("LSAN_OPTIONS=");
        else
            environment.emplace_back(*entry);
    }
    std::string suppressions;
    const std::size_t named = lsan_options.find("suppressions=");
    if (named != std::string::npos) {
        const std::size_t start = named + std::strlen("suppressions=");
        suppressions = testsupport::ReadWholeFile(lsan_options.substr(start, lsan_options.find(':', start) - start));
    }
    const fs::path file = folder / "lsan.supp";
    testsupport::WriteWholeFile(file.string(), suppressions + "\nleak:libdbus-1.so\n");
    environment.push_back(
        "LSAN_OPTIONS=" + lsan_options + (lsan_options.empty() ? "" : ":") + "suppressions=" + file.string());
    return environment;
}

// A program started inside the namespace, in the given current folder, its
// output going to a file; killed when the test is done with it.
std::unique_ptr<testsupport::ChildProcess> StartIn(const test::NetNamespace& ns, const fs::path& folder,
    const fs::path& output, const char* program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = { "ip", "netns", "exec", ns.Name(), program };
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<testsupport::ChildProcess>(command,
        testsupport::ChildProcess::Options {
            .folder = folder, .output = output, .environment = ChildEnvironment(output.parent_path()) });
}

std::size_t CountPrefix(const std::vector<std::string>& lines, std::size_t from, std::size_t to, const char* prefix)
{
    std::size_t count = 0;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        count += lines[i].rfind(prefix, 0) == 0;
    return count;
}

// True once the temporary log holds a header line starting so ("s: Log "
// for any run's) and a line of each measurement after the last of them; all
// read at once, while the program writes on.
bool EachMeasurementLogged(const std::string& temp_log, std::string_view header_start = "s: Log ")
{
    if (!fs::exists(temp_log))
        return false;
    const std::vector<std::string> lines = test::TempLogLines(temp_log);
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with(header_start))
            header = i;
    return header && CountPrefix(lines, *header, lines.size(), "p: ") > 0
        && CountPrefix(lines, *header, lines.size(), "b: ") > 0 && CountPrefix(lines, *header, lines.size(), "f: ") > 0;
}

// The temporary log's plain lines, for a failure message.
std::string Joined(const std::string& temp_log)
{
    std::string text;
    if (fs::exists(temp_log))
        for (const std::string& line : test::TempLogLines(temp_log))
            text += line + "\n";
    return text;
}

// The player's computer: one adapter (the monitor takes it by itself), the
// league's time and web servers on the namespace's loopback address, the
// consent given, and folders of the test's own for the Windows folder, the
// current folder and the one-instance lock.
class MonitoredMatchTest : public ::testing::Test {
protected:
    MonitoredMatchTest()
    {
        fs::create_directories(current_);
        fs::create_directories(windows_);
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        const auto consent = platform::registry::Key::Create(
            platform::registry::Hive::LocalMachine, "Software\\Ostrevane\\Pingrove\\Version: 1.8");
        if (!consent || !consent->WriteString("LicenseAgreement", "Accepted"))
            throw std::runtime_error("cannot give the consent");

        ns_.Ip("link add va type veth peer name vb");
        ns_.Ip("addr add 10.3.0.1/24 dev va");
        ns_.Ip("link set va up");
        ns_.Ip("link set vb up");
        ns_.Within([&] {
            time_ = testsupport::TimeServer::Telling("127.0.0.1", std::time(nullptr));
            web_ = std::make_unique<testsupport::LoopbackHttpServer>("127.0.0.1");
        });
        web_->Serve("/ip", 200, "<html><body>Your IP: 10.3.0.1</body></html>");
        web_->Serve("/gfx/media/pingrove/version.txt", 200, "Version: 1.8\nhttp://" + web_->HostPort() + "/\n");
        UseTimeServers(std::vector<std::string>(11, time_->HostPort()));
    }

    // The settings, with these time servers (the rest left empty).
    void UseTimeServers(const std::vector<std::string>& servers)
    {
        std::vector<std::pair<std::string, std::string>> settings = {
            { "PingTargetHost", "127.0.0.1" },
            { "IpCheckPageUrl", web_->Url("/ip") },
            { "MonitorMediaHost", web_->HostPort() },
            { "MonitorLeagueSite", "http://" + web_->HostPort() },
            { "LogPassword", kPassword },
            { "MeasureIntervalMs", "2000" },
        };
        for (std::size_t i = 0; i < 11; ++i)
            settings.emplace_back("MonitorTimeServer" + std::to_string(i + 1), i < servers.size() ? servers[i] : "");
        settings_.reset();
        settings_.emplace(settings);
    }
    ~MonitoredMatchTest() override
    {
        ns_.Within([&] {
            web_.reset();
            time_.reset();
        });
    }

    // The monitor's windows with a user who starts a run, and closes it
    // once the file close_when appears (when given).
    std::unique_ptr<testsupport::ChildProcess> StartDriven(
        const std::string& output, const std::string& close_when = {})
    {
        std::vector<std::string> arguments = { "12345", "10.0.0.2" };
        if (!close_when.empty())
            arguments.push_back(close_when);
        return StartIn(ns_, current_, root_.File(output), MONITOR_RUN_DRIVER, arguments);
    }

    // The first run: started, and killed once each measurement is in the log.
    void KilledRun()
    {
        const auto first = StartDriven("run1.txt");
        ASSERT_TRUE(first->started());
        testsupport::PollUntil([&] { return EachMeasurementLogged(temp_log_); }, 60s, 100ms);
        first->Kill();
        ASSERT_TRUE(EachMeasurementLogged(temp_log_))
            << testsupport::ReadWholeFile(root_.File("run1.txt")) << Joined(temp_log_);
        EXPECT_TRUE(test::FolderNames(current_).empty());
    }

    testsupport::ScratchFolder root_;
    fs::path current_ = root_.File("current");
    fs::path windows_ = root_.File("windows");
    fs::path runtime_ = root_.File("runtime");
    testsupport::ScopedEnv windir_ { "windir", windows_.string() };
    testsupport::ScopedEnv registry_ { "HARBINET_REGISTRY_DIR", root_.File("registry") };
    testsupport::ScopedEnv runtime_dir_ { "XDG_RUNTIME_DIR", runtime_.string() };
    std::string temp_log_ = (windows_ / "system32" / kTempLogName).string();
    test::NetNamespace ns_;
    std::unique_ptr<testsupport::TimeServer> time_;
    std::unique_ptr<testsupport::LoopbackHttpServer> web_;
    std::optional<testsupport::ScopedSettings> settings_;
};

// The program's own main window, once it is up.
std::optional<platform::WindowHandle> ProgramWindow(int pid)
{
    const auto window = platform::FindWindow(std::nullopt, kCaption);
    if (window && platform::WindowProcessId(*window) == pid)
        return *window;
    return std::nullopt;
}

TEST_F(MonitoredMatchTest, KilledRunIsResumedAndTheLogFileHoldsBothRuns)
{
    KilledRun();
    if (HasFatalFailure())
        return;
    const std::string close_now = root_.File("close-now");
    const auto second = StartDriven("run2.txt", close_now);
    ASSERT_TRUE(second->started());
    // The resumed run's own measurements, seen in one reading of the log
    // (two readings could see the first run's measurements before the
    // resume header, and the header only in the second).
    ASSERT_TRUE(
        testsupport::PollUntil([&] { return EachMeasurementLogged(temp_log_, "s: Log resume - "); }, 60s, 100ms))
        << testsupport::ReadWholeFile(root_.File("run2.txt")) << Joined(temp_log_);
    testsupport::WriteWholeFile(close_now, "");
    EXPECT_EQ(second->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("run2.txt"));
    EXPECT_FALSE(fs::exists(temp_log_));
    ASSERT_EQ(test::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" })
        << testsupport::ReadWholeFile(root_.File("run2.txt"));

    const std::vector<std::string> lines = ReadLogFile((current_ / "12345_1.pgr").string(), kPassword);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("s: Log start - ", 0), 0u) << lines[0];
    std::size_t resume = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("s: Log resume - ", 0) == 0)
            resume = i;
    ASSERT_GT(resume, 0u);
    const std::size_t end = lines.size() - 2;
    for (const char* prefix : { "p: ", "b: ", "f: " }) {
        EXPECT_GT(CountPrefix(lines, 0, resume, prefix), 0u) << prefix;
        EXPECT_GT(CountPrefix(lines, resume, end, prefix), 0u) << prefix;
    }
    for (const char* header : { "s: Match-ID: 12345", "s: Opponent IP: 10.0.0.2", "s: Adapter #1: va --- 10.3.0.1",
             "s: Chosen Adapter: #1 *** Adapter chosen AUTOMATICALLY ***", "s: Own Internet IP: 10.3.0.1" })
        EXPECT_EQ(std::count(lines.begin(), lines.end(), header), 2) << header;
    EXPECT_EQ(lines[end].rfind("s: Log finished - ", 0), 0u) << lines[end];

    const std::regex well_formed("s: .*"
                                 "|p: \\d\\d:\\d\\d:\\d\\d - 72 bytes from 127\\.0\\.0\\.1: icmp_seq=\\d+ ttl=\\d+ "
                                 "time(<1|=\\d+) ms"
                                 "|b: \\d\\d:\\d\\d:\\d\\d - -?\\d+(\\.\\d\\d?)? KB/s --- (Download|Upload)"
                                 "|f: \\d\\d:\\d\\d:\\d\\d - (.+ - )+"
                                 "|h: \\d\\d:\\d\\d:\\d\\d - [0-9a-f]{32}");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, well_formed)) << line;
    // Each run numbers its echoes from the start of its program.
    EXPECT_NE(std::find_if(lines.begin(), lines.begin() + static_cast<long>(resume),
                  [](const std::string& l) { return l.find("icmp_seq=3489 ") != std::string::npos; }),
        lines.begin() + static_cast<long>(resume));
    EXPECT_NE(std::find_if(lines.begin() + static_cast<long>(resume), lines.end(),
                  [](const std::string& l) { return l.find("icmp_seq=3489 ") != std::string::npos; }),
        lines.end());

    // The digest: the MD5 of the log's bytes before the digest line.
    const std::string bytes = DecryptLog(testsupport::ReadWholeFile((current_ / "12345_1.pgr").string()), kPassword);
    const std::size_t digest_start = bytes.rfind("\r\n", bytes.size() - 3) + 2;
    EXPECT_EQ(lines.back().substr(lines.back().size() - 32),
        DigestText(platform::codec::Md5(std::string_view(bytes).substr(0, digest_start))));
}

// The log a killed run left, finished by the close of a program that made
// no run of its own: "log1.pgr" holds both headers, the final line and the
// digest, and no temporary log is left.
void ExpectLeftOverLogFinished(const fs::path& current, const std::string& temp_log)
{
    EXPECT_FALSE(fs::exists(temp_log));
    ASSERT_EQ(test::FolderNames(current), std::vector<std::string> { "log1.pgr" });
    const std::vector<std::string> lines = ReadLogFile((current / "log1.pgr").string(), kPassword);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("s: Log start - ", 0), 0u) << lines[0];
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("s: Log ", 0) == 0; }), 2);
    EXPECT_EQ(lines[lines.size() - 2].rfind("s: Log finished - ", 0), 0u) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back().rfind("h: ", 0), 0u) << lines.back();
}

// A log left by a killed run, and the program itself started and closed by
// the user without a new run: the log is finished into "log1.pgr".
TEST_F(MonitoredMatchTest, ProgramClosedWithoutANewRunFinishesTheLeftOverLog)
{
    KilledRun();
    if (HasFatalFailure())
        return;
    const auto program = StartIn(ns_, current_, root_.File("program.txt"), PINGROVE_PATH, {});
    ASSERT_TRUE(program->started());
    std::optional<platform::WindowHandle> window;
    testsupport::PollUntil([&] { return (window = ProgramWindow(program->pid())).has_value(); }, 30s, 50ms);
    ASSERT_TRUE(window) << testsupport::ReadWholeFile(root_.File("program.txt"));
    testsupport::AskToClose(*window);
    EXPECT_EQ(program->WaitForExit(30s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("program.txt"));
    ExpectLeftOverLogFinished(current_, temp_log_);
}

// The window closed while the start-up still waits for the IP page, before
// the program's message loop runs: the close is taken there, the log is
// finished, and the program ends once the page's wait is over instead of
// showing its window again and running on.
TEST_F(MonitoredMatchTest, ProgramClosedDuringItsStartUpEnds)
{
    KilledRun();
    if (HasFatalFailure())
        return;
    web_->SetSilent(true);
    const std::size_t connections = web_->Connections();
    const auto program = StartIn(ns_, current_, root_.File("program.txt"), PINGROVE_PATH, {});
    ASSERT_TRUE(program->started());
    std::optional<platform::WindowHandle> window;
    ASSERT_TRUE(testsupport::PollUntil(
        [&] { return web_->Connections() > connections && (window = ProgramWindow(program->pid())).has_value(); }, 30s,
        50ms))
        << testsupport::ReadWholeFile(root_.File("program.txt"));
    testsupport::AskToClose(*window);
    // The log is finished inside the start-up's wait.
    EXPECT_TRUE(testsupport::PollUntil([&] { return fs::exists(current_ / "log1.pgr"); }, 30s, 50ms));
    // The IP page's 15 s wait, then the end.
    EXPECT_EQ(program->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("program.txt"));
    ExpectLeftOverLogFinished(current_, temp_log_);
}

// Every time server failing at the start in the program's own window, here
// through a name server that never answers: each name lookup ends at the
// connection's time-out, the box is shown, and the program ends before its
// run began, with nothing written. The next start, with the clock back,
// gives a log file whose first line is dated.
TEST_F(MonitoredMatchTest, ASilentNameServerAtTheStartEndsTheProgramWithNothingWritten)
{
    // The only name server's address is routed into the namespace's loopback,
    // where nothing has it: every query is dropped.
    ns_.UseResolver("nameserver 10.99.0.2\noptions timeout:30 attempts:1\n");
    ns_.Ip("route add 10.99.0.0/24 dev lo");
    UseTimeServers({ "clock1.test", "clock2.test" });

    const auto started = std::chrono::steady_clock::now();
    const auto run = StartDriven("run.txt");
    ASSERT_TRUE(run->started());
    EXPECT_EQ(run->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("run.txt"));
    // Two lookups of 2.5 s at most, not the resolver's 30 s each: the slack
    // up to the 60 s those would cost is for a busy machine's slow start.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 50s);
    const std::string output = testsupport::ReadWholeFile(root_.File("run.txt"));
    EXPECT_NE(output.find("box: Atomic clock(s) offline! Pingrove doesn\u00B4t work without them"), std::string::npos)
        << output;
    EXPECT_TRUE(test::FolderNames(current_).empty());
    EXPECT_FALSE(fs::exists(temp_log_)) << Joined(temp_log_);

    // The next start, closed at once.
    UseTimeServers({ time_->HostPort() });
    const std::string close_now = root_.File("close-now");
    testsupport::WriteWholeFile(close_now, "");
    const auto next = StartDriven("run2.txt", close_now);
    ASSERT_TRUE(next->started());
    EXPECT_EQ(next->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("run2.txt"));
    ASSERT_EQ(test::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" })
        << testsupport::ReadWholeFile(root_.File("run2.txt"));
    const std::vector<std::string> lines = ReadLogFile((current_ / "12345_1.pgr").string(), kPassword);
    const std::regex dated("s: Log (start|finished) - .+ \\d\\d:\\d\\d:\\d\\d");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], dated)) << lines[0];
    EXPECT_EQ(lines[1], "s: NTP-Server: " + time_->HostPort());
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], dated)) << lines[lines.size() - 2];
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("s: Log ", 0) == 0; }), 2);
}

} // namespace
} // namespace lagmonitor
