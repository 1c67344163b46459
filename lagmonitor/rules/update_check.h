#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The league's version file: the version line, a line feed and the download
// address. The version line is found by a digit followed directly by a line
// feed; the last such pair in the text decides.
namespace lagmonitor {

struct VersionFile {
    std::string newversion;
    std::string downloadurl;
};

// The most of an answer the check takes: a version file is one line and an
// address, so a longer answer is none, and the check fails as when the
// file could not be had.
inline constexpr std::size_t kVersionFileMaxBytes = 4096;

// The version file in the body, read once from its end; none when the body
// is longer than kVersionFileMaxBytes.
std::optional<VersionFile> ParseVersionFile(std::string_view body);

// The notice's text: "New Pingrove Version available: " and the version
// named, of which the first kShownVersionLines lines are shown, each with at
// most kShownLineChars characters; "..." marks where anything was left out.
// So the line fits the notice, however long the version text is.
inline constexpr std::size_t kShownVersionLines = 2;
inline constexpr std::size_t kShownLineChars = 32;
std::string NoticeText(std::string_view newversion);

// True when the version named is exactly this program's ("Version: 1.8").
bool IsCurrentVersion(const VersionFile& file);

// The address "Start download" opens: the version file's download address,
// trimmed, when it is an http or https address; else the forum page. The
// address comes from a plain-HTTP answer, so nothing else reaches the
// desktop's opener.
std::string DownloadAddress(std::string_view downloadurl);

// The version file's address on the league's media server (setting
// "MonitorMediaHost", which may carry a port).
std::string VersionFileUrl();

// The league's home page and the program's forum page (setting "MonitorLeagueSite").
std::string LeagueHomePageUrl();
std::string ForumPageUrl();

} // namespace lagmonitor
