#include "patcher/match_report_writer.h"

#include "common/external_ip.h"
#include "common/game_memory_map.h"
#include "common/internet_time.h"
#include "patcher/archive_name.h"
#include "patcher/kept_reports.h"
#include "patcher/report_lines.h"
#include "patcher/zip_obj.h"
#include "platform/clock.h"
#include "platform/registry.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace patcher {
namespace {

namespace memory = common::game_memory;

constexpr const char* kOnlineKey = "SOFTWARE\\EA SPORTS\\EA Sports Online";
// The value is read into a buffer of this size that keeps its closing zero.
constexpr std::size_t kUserNameBuffer = 256;

std::string UserName()
{
    const auto key = platform::registry::Key::Create(platform::registry::Hive::CurrentUser, kOnlineKey);
    if (!key)
        return {};
    std::string name = key->ReadString("user").value_or("");
    name = name.substr(0, name.find('\0'));
    if (name.size() > kUserNameBuffer - 1)
        name.resize(kUserNameBuffer - 1);
    return name;
}

std::string CannotCreate(const std::string& name)
{
    std::error_code error;
    return "Cannot create file \"" + (std::filesystem::current_path(error) / name).string() + "\"";
}

void WriteFile(const std::string& name, const std::string& content)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (out)
        out << content;
    out.close();
    if (!out)
        throw std::runtime_error(CannotCreate(name));
}

} // namespace

MatchReportWriter::MatchReportWriter()
    : MatchReportWriter(Seams {})
{
}

MatchReportWriter::MatchReportWriter(Seams seams)
    : seams_(std::move(seams))
{
    if (!seams_.pause)
        seams_.pause = platform::SleepMs;
    if (!seams_.now)
        seams_.now = [] { return std::time(nullptr); };
    common::PrepareDaytimeClient(daytime_);
}

void MatchReportWriter::Write(common::GameWindow window, MatchWatch& watch)
{
    watch.PingStage = 0;

    // A read that gives no value leaves its count 0 and its name empty.
    MatchFacts facts;
    facts.clock = common::ReadGameInt(window, memory::kMatchClock).value_or(0);
    facts.homeName = common::ReadGameText(window, memory::kHomeTeamName).value_or("");
    facts.awayName = common::ReadGameText(window, memory::kAwayTeamName).value_or("");
    facts.homeGoals = common::ReadGameInt(window, memory::kHomeGoals).value_or(0);
    facts.awayGoals = common::ReadGameInt(window, memory::kAwayGoals).value_or(0);
    facts.difficulty = common::ReadGameInt(window, memory::kDifficulty).value_or(-1);
    facts.speed = common::ReadGameInt(window, memory::kGameSpeed).value_or(-1);
    facts.length = common::ReadGameInt(window, memory::kGameLength).value_or(0);

    facts.ip = common::LookupExternalIP(http_).ip.value_or("could not resolve ip");
    facts.systemTime = SystemTimeText(platform::LocalTime(seams_.now()));
    facts.internetTime = common::GetInternetTime(daytime_);

    seams_.pause(kPauseBeforeEndMarkerMs);

    watch.EndKind = EndKindOf(common::ReadGameFloat(window, memory::kEndMarker));
    facts.endKind = watch.EndKind;
    facts.pingTimes = watch.PingTimes;
    facts.userName = UserName();

    // The pass has made the program's folder the current folder: the files
    // and the archive land there. An earlier report that could not be put
    // aside still has the list files' names; new files never replace it.
    if (watch.ReportFilesKept) {
        if (!KeepListFiles())
            throw std::runtime_error(CannotCreate(kReportFiles[0]) + ": it holds the report of an earlier match");
        watch.ReportFilesKept = false;
    }
    PackKeptReports();

    WriteFile(kReportFiles[0], MatchListText(ComposeReportLines(facts)));
    for (std::size_t i = 0; i < watch.Snapshots.size(); ++i)
        WriteFile(kReportFiles[i + 1], ProcessListText(watch.Snapshots[i]));

    const std::string archiveName = ArchiveName(facts.systemTime);
    lastArchiveName_ = FreeArchiveName(archiveName);
    std::vector<std::string> list(std::begin(kReportFiles), std::end(kReportFiles));
    const int result
        = lastArchiveName_.empty() ? ZipCannotCreateArchive : TZipObj().ZipFiles(list, lastArchiveName_, 7, false);

    if (result == ZipOk) {
        std::error_code ignored;
        for (const char* name : kReportFiles)
            std::filesystem::remove(name, ignored);
    } else if (!KeepReport(archiveName)) {
        // The files are the only copy of the report and could not be put
        // aside: they stay where they are, also when the window closes.
        watch.ReportFilesKept = true;
    }

    watch.MatchPhase = 2;
}

} // namespace patcher
