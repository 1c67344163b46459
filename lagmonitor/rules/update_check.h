#pragma once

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

VersionFile ParseVersionFile(std::string_view body);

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
