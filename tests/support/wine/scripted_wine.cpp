/*
 * Writes a shell script named wine into a folder, puts that folder first on PATH, and reads back
 * what each run of the script recorded. Each run numbers itself by counting the files in the runs
 * folder, records its working folder, the mark variable, the uptime and its arguments into that
 * numbered file, then answers with the case for its number. Runs() reads the numbered files from 1
 * until the first one missing.
 */
#include "tests/support/wine/scripted_wine.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A text in single quotes for the shell.
std::string Quoted(const std::string& text)
{
    // Each single quote closes the quoting, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A status gives an optional printed id and that exit status; no status gives an optional sleep
// and then the real wine with the same arguments.
std::string Commands(const WineAnswer& answer)
{
    std::ostringstream commands;
    // exec replaces the script's shell with the real wine, so its exit status becomes the run's.
    if (!answer.status) {
        if (answer.delay.count() > 0)
            commands << "sleep " << answer.delay.count() << "; ";
        // Our folder is first on PATH: the real `wine` is found after it.
        commands << "PATH=${PATH#*:} exec wine \"$@\"";
        return commands.str();
    }
    if (answer.printsId)
        commands << "printf '%s\\r\\n' " << ScriptedWine::kPrintedId << "; ";
    commands << "exit " << *answer.status;
    return commands.str();
}

} // namespace

WineAnswer WineAnswer::Exit(int status, bool printsId)
{
    WineAnswer answer;
    answer.status = status;
    answer.printsId = printsId;
    return answer;
}

WineAnswer WineAnswer::RealWine(std::chrono::seconds delay)
{
    WineAnswer answer;
    answer.delay = delay;
    return answer;
}

ScriptedWine::ScriptedWine(const fs::path& folder, const std::vector<WineAnswer>& answers)
    : runs_(folder / "runs")
{
    if (answers.empty())
        throw std::invalid_argument("a scripted wine needs an answer");
    fs::create_directories(runs_);
    const std::string runs = Quoted(runs_.string());
    std::ofstream script(folder / "wine");
    script << "#!/bin/sh\n"
           << "n=$(($(ls " << runs
           << " | wc -l) + 1))\n"
           // Written whole, then renamed into place, so a run is read whole.
           << "{ pwd -P; printf '%s\\n' \"$" << kMarkVariable << "\"; cut -d' ' -f1 /proc/uptime;"
           << " for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " << runs << "/.$n\n"
           << "mv " << runs << "/.$n " << runs << "/$n\n"
           << "case $n in\n";
    // Runs 1 to n-1 get their own case and the last answer is the catch-all; with two answers, run
    // 1 gets the first and runs 2, 3 and on get the second.
    for (std::size_t run = 1; run < answers.size(); ++run)
        script << run << ") " << Commands(answers[run - 1]) << " ;;\n";
    script << "*) " << Commands(answers.back()) << " ;;\n"
           << "esac\n";
    script.close();
    fs::permissions(folder / "wine", fs::perms(0755));
    const char* path = std::getenv("PATH");
    // With PATH unset, /usr/bin:/bin stands behind the folder so the real wine can still be found.
    path_.emplace("PATH", folder.string() + ":" + (path ? path : "/usr/bin:/bin"));
}

std::vector<ScriptedWine::Run> ScriptedWine::Runs() const
{
    std::vector<Run> runs;
    for (int number = 1;; ++number) {
        std::ifstream file(runs_ / std::to_string(number));
        if (!file)
            return runs;
        Run run;
        std::string folder;
        std::string seconds;
        std::getline(file, folder);
        std::getline(file, run.mark);
        std::getline(file, seconds);
        run.folder = folder;
        // Not through the locale: a German one reads "12.34" as 12.
        std::from_chars(seconds.data(), seconds.data() + seconds.size(), run.startedSeconds);
        for (std::string argument; std::getline(file, argument);)
            run.arguments.push_back(argument);
        runs.push_back(std::move(run));
    }
}

} // namespace testsupport
