/*
 * Checks archives with readers other than the code under test: python3's zipfile, run on an inline
 * script, and `unzip -t`. Each command line is built from Quote'd pieces and run through the shell
 * by RunCommand, which gathers standard output and error together. ReadZipWithPython then expects
 * an "OK" line and one tab-separated line per entry, while TestZipWithUnzip looks only at the exit
 * status and a phrase in the text.
 */
#include "zip_readers.h"

#include "platform/codec.h"

#include <cstdio>
#include <sstream>

namespace testsupport {
namespace {

// Quotes an argument for /bin/sh.
std::string Quote(const std::string& text)
{
    // Each single quote closes the quoted run, adds an escaped quote and reopens it, so it's
    // becomes 'it'\''s'; nothing else is special inside single quotes.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

struct Run {
    int status = -1;
    std::string output;
};

Run RunCommand(const std::string& command)
{
    Run run;
    // Standard error is joined to the output, so a Python traceback or an unzip message lands in
    // output too.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, count);
    // pclose gives the shell's wait status, which is 0 only when the command exited normally with
    // 0; status stays -1 when popen fails.
    run.status = pclose(pipe);
    return run;
}

// Prints "BAD" for an archive that zipfile rejects or whose CRC check fails,
// else one line per entry: name, method, size, DOS date, DOS time,
// attributes, content, each Base64 or a number, separated by tabs. With a
// second argument "list", the content is neither checked nor given.
constexpr const char* kScript = R"PY(
import base64, sys, zipfile
listOnly = len(sys.argv) > 2 and sys.argv[2] == "list"
try:
    with zipfile.ZipFile(sys.argv[1]) as z:
        if not listOnly and z.testzip() is not None:
            print("BAD"); sys.exit(0)
        print("OK")
        for i in z.infolist():
            y, mo, d, h, mi, s = i.date_time
            date = ((y - 1980) << 9) | (mo << 5) | d
            time = (h << 11) | (mi << 5) | (s // 2)
            data = b"" if listOnly else z.read(i)
            print("\t".join([base64.b64encode(i.filename.encode("cp437" if not i.flag_bits & 0x800 else "utf-8")).decode(),
                             str(i.compress_type), str(i.file_size), str(date), str(time), str(i.external_attr),
                             base64.b64encode(data).decode()]))
except zipfile.BadZipFile:
    print("BAD")
)PY";

} // namespace

std::optional<std::vector<ZipEntryInfo>> ReadZipWithPython(const std::filesystem::path& archive, bool withContent)
{
    // Without content the script gets "list", which skips the CRC check and every read, so each
    // content field comes back empty.
    const Run run
        = RunCommand("python3 -c " + Quote(kScript) + " " + Quote(archive.string()) + (withContent ? "" : " list"));
    std::istringstream lines(run.output);
    std::string line;
    // A failed run, empty output or a first line of "BAD" all give nullopt.
    if (run.status != 0 || !std::getline(lines, line) || line != "OK")
        return std::nullopt;
    std::vector<ZipEntryInfo> entries;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, method, size, date, time, attributes, content;
        std::getline(fields, name, '\t');
        std::getline(fields, method, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, date, '\t');
        std::getline(fields, time, '\t');
        std::getline(fields, attributes, '\t');
        std::getline(fields, content, '\t');
        ZipEntryInfo entry;
        entry.name = platform::codec::Base64Decode(name).value_or("?");
        entry.method = std::stoi(method);
        entry.size = std::stoull(size);
        // The script packs date and time as DOS does: 2001-02-03 12:34:56 gives date
        // (21<<9)|(2<<5)|3 = 10819 and time (12<<11)|(34<<5)|28 = 25692, and here the date fills
        // the high 16 bits.
        entry.dosDateTime = static_cast<std::uint32_t>(std::stoul(date) << 16 | std::stoul(time));
        entry.externalAttributes = static_cast<std::uint32_t>(std::stoul(attributes));
        entry.content = platform::codec::Base64Decode(content).value_or("?");
        entries.push_back(std::move(entry));
    }
    return entries;
}

UnzipTest TestZipWithUnzip(const std::filesystem::path& archive)
{
    const Run run = RunCommand("unzip -t " + Quote(archive.string()));
    return { run.status == 0 && run.output.find("No errors detected") != std::string::npos, run.output };
}

} // namespace testsupport
