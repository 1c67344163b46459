// How long the lag monitor's window does not answer while "Start monitoring"
// runs: the longest gap between two turns of its message loop, measured by a
// 5 ms timer, from the click until the start has ended. The time servers are
// silent in three ways (connections that nothing answers, servers that accept
// and never send, and names that a silent name server never resolves); one
// answering server is the reference.
//
// Runs as root in a network and mount namespace of its own: the black-hole
// network 10.254.0.0/24 and the name server 10.99.0.2 are routed into its
// loopback device, where nothing answers, and its resolver configuration
// names only that server. No traffic leaves the namespace.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lagmonitor/rules/consent.h"
#include "lagmonitor/unit1.h"
#include "platform/forms/message_box.h"
#include "platform/message_pump.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/servers/time_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The namespace: loopback up, the two silent networks routed into it, and a
// resolver that asks only the silent name server.
bool EnterPrivateNetwork(const fs::path& folder)
{
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const fs::path resolver = folder / "resolv.conf";
    std::ofstream(resolver) << "nameserver 10.99.0.2\noptions timeout:30 attempts:1\n";
    return ::mount(resolver.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0
        && Shell("ip link set lo up && ip route add 10.254.0.0/24 dev lo && ip route add 10.99.0.0/24 dev lo");
}

struct Figures {
    double longestStallMs = 0;
    double startMs = 0;
    std::size_t boxes = 0;
};

// One start with these time servers, in a window of its own.
Figures MeasureStart(
    const fs::path& folder, const testsupport::LoopbackHttpServer& web, const std::vector<std::string>& timeServers)
{
    std::vector<std::pair<std::string, std::string>> settings {
        { "IpCheckPageUrl", web.Url("/ip") },
        { "MonitorMediaHost", web.HostPort() },
        { "MonitorLeagueSite", "http://127.0.0.9:1" },
        { "PingTargetHost", "127.0.0.1" },
    };
    for (std::size_t i = 0; i < 11; ++i)
        settings.emplace_back(
            "MonitorTimeServer" + std::to_string(i + 1), i < timeServers.size() ? timeServers[i] : "");
    testsupport::ScopedSettings scoped(settings);
    fs::remove(folder / "windows_pg.dll");

    Figures figures;
    platform::forms::SetBoxHandler([&](const platform::forms::BoxRequest&) {
        ++figures.boxes;
        return platform::forms::BoxAnswer::Ok;
    });
    lagmonitor::FormSeams seams;
    seams.adapters = [] { return std::vector<lagmonitor::AdapterRow> { { "A --- 192.168.1.20", 0 }, { "B", 0 } }; };
    seams.logtempfile = folder / "windows_pg.dll";
    lagmonitor::TForm1 form(std::move(seams));
    form.show();
    form.ListBox1->setCurrentRow(0);
    form.Edit2->setText("10.0.0.9");
    form.Edit3->setText("4711");

    Clock::time_point last = Clock::now();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        figures.longestStallMs
            = std::max(figures.longestStallMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    beat.start(5);
    if (!form.Button1->isEnabled())
        std::fprintf(stderr, "\"Start monitoring\" is not enabled\n");
    QTimer::singleShot(50, &form, [&] {
        const Clock::time_point started = Clock::now();
        last = started;
        form.Button1->click();
        const Clock::time_point ended = Clock::now();
        figures.longestStallMs
            = std::max(figures.longestStallMs, std::chrono::duration<double, std::milli>(ended - last).count());
        figures.startMs = std::chrono::duration<double, std::milli>(ended - started).count();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    beat.stop();
    for (QTimer* timer : { form.Timerping, form.Timerprozesse, form.Timerbandwidth, form.Timerzeit,
             form.Timerzeitupdate, form.Timer2, form.Timerupdate })
        timer->stop();
    platform::forms::SetBoxHandler({});
    QCoreApplication::processEvents();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::ScratchFolder scratch;
    if (!EnterPrivateNetwork(scratch.path())) {
        std::fprintf(stderr, "needs root: a network and mount namespace of its own\n");
        return 1;
    }
    fs::current_path(scratch.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::ScopedEnv registry("HARBINET_REGISTRY_DIR", (scratch.path() / "registry").string());
    if (!lagmonitor::RecordConsent(true))
        return 1;
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });

    testsupport::LoopbackHttpServer web;
    web.Serve("/ip", 200, "<html><body>Your IP: 127.0.0.5</body></html>");
    web.Serve("/gfx/media/pingrove/version.txt", 200, "Version: 1.8\nhttp://127.0.0.9:1/Pingrove.zip");

    const auto answering = testsupport::TimeServer::Telling("127.0.0.4", std::time(nullptr));
    std::vector<std::unique_ptr<testsupport::TimeServer>> quiet;
    std::vector<std::string> blackHoles;
    std::vector<std::string> accepting;
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i) {
        blackHoles.push_back("10.254.0." + std::to_string(i + 1) + ":37");
        quiet.push_back(std::make_unique<testsupport::TimeServer>(
            "127.0.1." + std::to_string(i), std::string(), testsupport::TimeServer::Mode::kSilent));
        accepting.push_back(quiet.back()->HostPort());
        names.push_back("clock" + std::to_string(i) + ".test");
    }

    const std::pair<const char*, std::vector<std::string>> scenarios[] = {
        { "one answering time server", { answering->HostPort() } },
        { "11 time servers, connections never answered", blackHoles },
        { "11 time servers that accept and never send", accepting },
        { "11 time-server names, silent name server", names },
    };
    std::printf("%-48s %14s %12s %6s\n", "time servers at Start", "longest stall", "whole start", "boxes");
    for (const auto& [name, servers] : scenarios) {
        const Figures figures = MeasureStart(scratch.path(), web, servers);
        std::printf("%-48s %11.0f ms %9.0f ms %6zu\n", name, figures.longestStallMs, figures.startMs, figures.boxes);
        std::fflush(stdout);
    }
    platform::SetMessagePump({});
    return 0;
}
