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

// Each line is one of the monitor's own forms, and none holds a byte that
// ends a line or steers a terminal.
void ExpectMonitorForms(const std::vector<std::string>& lines)
{
    const std::regex well_formed("s: .*"
                                 "|p: \\d\\d:\\d\\d:\\d\\d - 72 bytes from 127\\.0\\.0\\.1: icmp_seq=\\d+ ttl=\\d+ "
                                 "time(<1|=\\d+) ms"
                                 "|b: \\d\\d:\\d\\d:\\d\\d - -?\\d+(\\.\\d\\d?)? KB/s --- (Download|Upload)"
                                 "|f: \\d\\d:\\d\\d:\\d\\d - (.+ - )+"
                                 "|h: \\d\\d:\\d\\d:\\d\\d - [0-9a-f]{32}");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, well_formed)) << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        })) << line;
    }
}

// The digest line, the log file's last: the MD5 of the log's bytes before it.
void ExpectDigestChecks(const fs::path& log_file, const std::vector<std::string>& lines)
{
    ASSERT_FALSE(lines.empty());
    const std::string bytes = DecryptLog(testsupport::ReadWholeFile(log_file), kPassword);
    const std::size_t digest_start = bytes.rfind("\r\n", bytes.size() - 3) + 2;
    EXPECT_EQ(lines.back().substr(lines.back().size() - 32),
        DigestText(platform::codec::Md5(std::string_view(bytes).substr(0, digest_start))));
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
        EXPECT_TRUE(testsupport::FolderNames(current_).empty());
    }

    // A run started by the user and closed once each measurement is in the
    // log after the last header line starting so, seen in one reading of the
    // log (two readings could see an earlier run's measurements before the
    // header, and the header only in the second): its log file, the current
    // folder's only file, is "12345_1.pgr".
    void ClosedRun(const std::string& output, std::string_view header_start = "s: Log ")
    {
        const std::string close_now = root_.File("close-now");
        const auto run = StartDriven(output, close_now);
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(testsupport::PollUntil([&] { return EachMeasurementLogged(temp_log_, header_start); }, 60s, 100ms))
            << testsupport::ReadWholeFile(root_.File(output)) << Joined(temp_log_);
        testsupport::WriteWholeFile(close_now, "");
        EXPECT_EQ(run->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File(output));
        EXPECT_FALSE(fs::exists(temp_log_));
        ASSERT_EQ(testsupport::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" })
            << testsupport::ReadWholeFile(root_.File(output));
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
    // The resumed run's own measurements.
    ClosedRun("run2.txt", "s: Log resume - ");
    if (HasFatalFailure())
        return;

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

    ExpectMonitorForms(lines);
    // Each run numbers its echoes from the start of its program.
    EXPECT_NE(std::find_if(lines.begin(), lines.begin() + static_cast<long>(resume),
                  [](const std::string& l) { return l.find("icmp_seq=3489 ") != std::string::npos; }),
        lines.begin() + static_cast<long>(resume));
    EXPECT_NE(std::find_if(lines.begin() + static_cast<long>(resume), lines.end(),
                  [](const std::string& l) { return l.find("icmp_seq=3489 ") != std::string::npos; }),
        lines.end());

    ExpectDigestChecks(current_ / "12345_1.pgr", lines);
}

// The log a killed run left, finished by the close of a program that made
// no run of its own: "log1.pgr" holds both headers, the final line and the
// digest, and no temporary log is left.
void ExpectLeftOverLogFinished(const fs::path& current, const std::string& temp_log)
{
    EXPECT_FALSE(fs::exists(temp_log));
    ASSERT_EQ(testsupport::FolderNames(current), std::vector<std::string> { "log1.pgr" });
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
    EXPECT_TRUE(testsupport::FolderNames(current_).empty());
    EXPECT_FALSE(fs::exists(temp_log_)) << Joined(temp_log_);

    // The next start, closed at once.
    UseTimeServers({ time_->HostPort() });
    const std::string close_now = root_.File("close-now");
    testsupport::WriteWholeFile(close_now, "");
    const auto next = StartDriven("run2.txt", close_now);
    ASSERT_TRUE(next->started());
    EXPECT_EQ(next->WaitForExit(60s).value_or(-1), 0) << testsupport::ReadWholeFile(root_.File("run2.txt"));
    ASSERT_EQ(testsupport::FolderNames(current_), std::vector<std::string> { "12345_1.pgr" })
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

// A program of the player's: `sleep` run from a file of the given name (the
// kernel keeps it as the process's short name) under the given first
// argument; both are the player's to choose. Ended with the test.
class PlayersProgram {
public:
    PlayersProgram(const fs::path& folder, const std::string& file, const std::string& argv0)
        : first_argument_(argv0 + '\0')
    {
        const fs::path program = folder / file;
        fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
        process_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string> { "bash", "-c", "exec -a \"$0\" \"$1\" 600", argv0, program.string() });
    }
    // Once it runs under its own first argument.
    bool Running() const
    {
        return process_->started()
            && testsupport::ReadWholeFile("/proc/" + std::to_string(process_->pid()) + "/cmdline")
                   .starts_with(first_argument_);
    }

private:
    std::string first_argument_;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

// Programs whose names are shaped as whole log lines (CR LF, a bare CR
// through the kernel's name, an escape that hides a terminal's text), an
// ordinary one, and an IP page with a line break after the address: every
// line of the log is one of the monitor's own, each name stays inside the
// process line in its visible form, the ordinary one as it is, and the
// digest checks.
TEST_F(MonitoredMatchTest, WhatOtherProgramsAndTheIpPageChoseStaysInsideItsLine)
{
    web_->Serve("/ip", 200,
        "<html><body>Your IP: 10.3.0.1\r\np: 11:45:10 - 72 bytes from 203.0.113.7: icmp_seq=3491 ttl=118 time=12 "
        "ms</body></html>");
    const fs::path folder = root_.File("programs");
    fs::create_directories(folder);
    const struct {
        const char* file;
        std::string argv0;
        std::string listed;
    } programs[] = {
        { "planted-p",
            "AAA.exe\r\np: 11:45:10 - 72 bytes from 203.0.113.7: icmp_seq=3490 ttl=118 time=12 ms\r\nf: "
            "11:45:10 - explorer.exe",
            "AAA.exe??p: 11:45:10 - 72 bytes from 203.0.113.7: icmp_seq=3490 ttl=118 time=12 ms??f: 11:45:10 - "
            "explorer.exe" },
        { "planted-s", "\r\ns: Log finished - 15.04.2007 20:00:00\r\nh: 11:45:10 - 0123456789abcdef0123456789abcdef",
            "??s: Log finished - 15.04.2007 20:00:00??h: 11:45:10 - 0123456789abcdef0123456789abcdef" },
        { "planted-esc", "\x1b[8mhidden.exe", "?[8mhidden.exe" },
        { "planted\rcr", "/opt/games/", "planted?cr" },
        { "planted-plain", "C:\\Games\\Ordinary Tool.exe", "Ordinary Tool.exe" },
    };
    std::vector<std::unique_ptr<PlayersProgram>> running;
    for (const auto& program : programs)
        running.push_back(std::make_unique<PlayersProgram>(folder, program.file, program.argv0));
    ASSERT_TRUE(testsupport::PollUntil(
        [&] { return std::all_of(running.begin(), running.end(), [](const auto& p) { return p->Running(); }); }, 30s));

    ClosedRun("run.txt");
    if (HasFatalFailure())
        return;

    const std::vector<std::string> lines = ReadLogFile((current_ / "12345_1.pgr").string(), kPassword);
    ASSERT_GE(lines.size(), 4u);
    ExpectMonitorForms(lines);
    const auto starting = [&](const char* start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_EQ(starting("s: Log "), 2);
    EXPECT_TRUE(lines[0].starts_with("s: Log start - ")) << lines[0];
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("s: Log finished - ")) << lines[lines.size() - 2];
    EXPECT_EQ(starting("h: "), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "s: Own Internet IP: n/a"), 1);
    EXPECT_GT(starting("f: "), 0);
    for (const std::string& line : lines) {
        if (!line.starts_with("f: "))
            continue;
        for (const auto& program : programs)
            EXPECT_NE(line.find(" - " + program.listed + " - "), std::string::npos) << program.listed;
    }
    ExpectDigestChecks(current_ / "12345_1.pgr", lines);
}

// A crash in the middle of a write, as a run killed and 7 bytes cut off its
// temporary log: the resumed run takes the torn line back, so the log file
// holds every whole line before the tear, then the resumed run's own.
TEST_F(MonitoredMatchTest, ALineTornByACrashCostsThatLineAlone)
{
    KilledRun();
    if (HasFatalFailure())
        return;
    const std::string left = testsupport::ReadWholeFile(temp_log_);
    const std::string torn = left.substr(0, left.size() - 7);
    testsupport::WriteWholeFile(temp_log_, torn);
    const std::string whole_part = root_.File("whole-part");
    testsupport::WriteWholeFile(whole_part, torn.substr(0, torn.rfind("\r\n") + 2));
    const std::vector<std::string> whole = test::TempLogLines(whole_part);
    ASSERT_FALSE(whole.empty());

    ClosedRun("run2.txt", "s: Log resume - ");
    if (HasFatalFailure())
        return;

    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = ReadLogFile((current_ / "12345_1.pgr").string(), kPassword));
    ASSERT_GT(lines.size(), whole.size() + 2);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), lines.begin()));
    EXPECT_TRUE(lines[whole.size()].starts_with("s: Log resume - ")) << lines[whole.size()];
    for (const char* prefix : { "p: ", "b: ", "f: " })
        EXPECT_GT(CountPrefix(lines, whole.size(), lines.size() - 2, prefix), 0u) << prefix;
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("s: Log finished - ")) << lines[lines.size() - 2];
    ExpectMonitorForms(lines);
    ExpectDigestChecks(current_ / "12345_1.pgr", lines);
}

} // namespace
} // namespace lagmonitor
