#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The monitor's log: a temporary log of scrambled lines, closed into an
// encrypted log file for the league.
namespace lagmonitor {

// A file error of the log writer; what() is the message for the error box.
class LogFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of the temporary log inside the system folder.
inline constexpr const char* kTempLogName = "windows_pg.dll";

// What stands in a log line for a byte that could end the line or steer the
// terminal that shows it: every byte below 0x20, and 0x7F.
inline constexpr char kControlByteMark = '?';

// The text with each such byte replaced by kControlByteMark, byte for byte:
// the form in which every line reaches the temporary log, whoever chose its
// text (a program's name, a web page, a time server).
std::string VisibleText(std::string_view text);

// The stored form of a plain line: three decimal digits per byte, scrambled
// in text form 0. An empty line stays empty.
std::string encryption(std::string_view line);

// The first name of the series ..._n.pgr (or logn.pgr) from name's number on
// that no file or folder in folder takes.
std::string nextlogname(std::string name, const std::filesystem::path& folder = ".");

using Md5Digest = std::array<std::uint8_t, 16>;

// The MD5 of a file's bytes; none when the file cannot be read.
std::optional<Md5Digest> filedigest(const std::filesystem::path& path);

// 32 lower-case hexadecimal digits.
std::string DigestText(const Md5Digest& digest);

class LogWriter {
public:
    // clocktime gives the monitor's clock (hh:mm:ss) for the stamp;
    // password keys the cipher of the log file (the "LogPassword" setting
    // when empty).
    LogWriter(std::filesystem::path logtempfile, std::function<std::string()> clocktime, std::string password = {});

    // What closelog needs from the window: the date-time text of the time
    // server (none when every server failed) and the stop of the measuring
    // timers and of the ping lines.
    struct ClosingHooks {
        std::function<std::optional<std::string>()> getactualtime;
        std::function<void()> stopMeasuring;
    };

    // Appends one stored line (the stamp before every message whose prefix
    // is not "s: "), in its visible form, creating the temporary log when it
    // is missing. A last line that an earlier program cut short (a crash in
    // the middle of a write) is taken back first, so the new line starts a
    // line of its own. Throws LogFileError.
    void addtofile(std::string_view message, std::string_view prefix);

    // Stops the measuring and appends the digest line. Throws LogFileError.
    void hashcheck(const ClosingHooks& hooks);

    // Ends the log with "close" (finished) or "abort" (aborted): final status
    // line, digest line, the next free log name in the current folder, the
    // encrypted log file, then the temporary log is deleted. With no
    // temporary log nothing is touched. False when the time servers gave no
    // date-time text: nothing is written, and the temporary log stays whole
    // for the next start to resume. Throws LogFileError; the temporary log
    // then stays and no log file is left.
    bool closelog(std::string_view word, const ClosingHooks& hooks);

    bool TempLogExists() const;
    const std::filesystem::path& logtempfile() const { return logtempfile_; }

    // The log file's name in the current folder; set by the start of a run.
    std::string logfilename = "log1.pgr";

private:
    std::filesystem::path logtempfile_;
    std::function<std::string()> clocktime_;
    std::string password_;
};

} // namespace lagmonitor
