// A console program in a terminal window of its own: which terminal is
// chosen, and a real xterm on the test's private X server running the argv
// writer with its folder, argv[0] and arguments.
#include "platform/console_window.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/process/poll_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ConsoleStartResult;

// Each test gets a scratch folder and ScopedEnv values with PATH and TERMINAL given empty, so only
// files the test creates can be found as terminals, and the helper variable given
// CONSOLE_START_PATH.
class ConsoleWindowTest : public ::testing::Test {
protected:
    // An executable file of that name in the folder (never run).
    void Executable(const fs::path& file) const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/false\n";
        // owner_all includes the execute bit, so the file counts as an executable program.
        fs::permissions(file, fs::perms::owner_all);
    }

    testsupport::ScratchFolder scratch_; // puts the current folder back
    const fs::path folder_ = scratch_.path();
    testsupport::ScopedEnv path_ { "PATH", "" };
    testsupport::ScopedEnv terminal_ { "TERMINAL", "" };
    testsupport::ScopedEnv helper_ { "HARBINET_CONSOLE_START", CONSOLE_START_PATH };
};

TEST_F(ConsoleWindowTest, TheTerminalIsTheUsersChoiceThenDebiansThenACommonOne)
{
    struct Case {
        const char* description;
        std::vector<const char*> onPath;
        const char* terminalVariable; // nullptr: unset
        const char* chosen; // nullptr: none
        std::vector<std::string> commandOption;
    };
    // Each case lists the names placed in bin, the TERMINAL value, and which file FindTerminal
    // must pick together with the option that goes before the command.
    const Case cases[] = {
        { "TERMINAL first", { "x-terminal-emulator", "myterm" }, "myterm", "myterm", { "-e" } },
        { "TERMINAL as a path", { "xterm" }, "OTHER/kitty", "OTHER/kitty", {} },
        { "TERMINAL naming nothing", { "x-terminal-emulator" }, "missing-term", "x-terminal-emulator", { "-e" } },
        { "Debian's choice before the list", { "xterm", "x-terminal-emulator" }, nullptr, "x-terminal-emulator",
            { "-e" } },
        { "xterm", { "gnome-terminal", "xterm" }, nullptr, "xterm", { "-e" } },
        { "gnome-terminal takes the command after --", { "gnome-terminal" }, nullptr, "gnome-terminal", { "--" } },
        { "xfce4-terminal after -x", { "xfce4-terminal" }, nullptr, "xfce4-terminal", { "-x" } },
        { "foot takes it as it is", { "foot" }, nullptr, "foot", {} },
        { "none", {}, nullptr, nullptr, {} },
        { "none, TERMINAL naming nothing", {}, "missing-term", nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Both folders are rebuilt for every case so names from an earlier case cannot be found.
        fs::remove_all(folder_ / "bin");
        fs::remove_all(folder_ / "OTHER");
        for (const char* name : c.onPath)
            Executable(folder_ / "bin" / name);
        // kitty lies outside PATH and is reachable only when TERMINAL names it by full path.
        Executable(folder_ / "OTHER" / "kitty");
        path_.Set((folder_ / "bin").string());
        std::string variable = c.terminalVariable ? c.terminalVariable : "";
        if (variable.starts_with("OTHER/"))
            variable = (folder_ / variable).string();
        // A null case unsets TERMINAL rather than leaving it empty.
        if (c.terminalVariable)
            terminal_.Set(variable);
        else
            ::unsetenv("TERMINAL");

        const std::optional<platform::Terminal> found = platform::FindTerminal();
        if (!c.chosen) {
            // gtest evaluates the streamed message only on failure, so found is dereferenced only
            // when it holds a terminal.
            EXPECT_FALSE(found) << found->file;
            continue;
        }
        ASSERT_TRUE(found);
        const std::string chosen = c.chosen;
        EXPECT_EQ(found->file, chosen.starts_with("OTHER/") ? folder_ / chosen : folder_ / "bin" / chosen);
        EXPECT_EQ(found->commandOption, c.commandOption);
    }
}

TEST_F(ConsoleWindowTest, AMissingProgramOrTerminalStartsNothing)
{
    ::unsetenv("TERMINAL");
    path_.Set((folder_ / "bin").string());
    // The writer is copied as Tool while the calls name Tool.exe, and the tests expect the .exe
    // name to reach that file: with no terminal on PATH the result is NoTerminal, and once xterm
    // exists a missing program gives ProgramNotFound.
    fs::copy_file(ARGV_WRITER_PATH, folder_ / "Tool");
    EXPECT_EQ(platform::StartInConsoleWindow((folder_ / "Tool.exe").string(), "", {}), ConsoleStartResult::NoTerminal);
    Executable(folder_ / "bin" / "xterm");
    EXPECT_EQ(platform::StartInConsoleWindow((folder_ / "Missing.exe").string(), "", {}),
        ConsoleStartResult::ProgramNotFound);
}

TEST_F(ConsoleWindowTest, XtermRunsTheProgramInTheCallersFolderWithItsArgv0AndArguments)
{
    // A real PATH so the installed xterm is found, and ARGV_WRITER_OUTPUT below reaches the writer
    // through xterm.
    path_.Set("/usr/bin:/bin");
    terminal_.Set("xterm");
    const fs::path output = folder_ / "argv.txt";
    testsupport::ScopedEnv writerOutput("ARGV_WRITER_OUTPUT", output.string());
    fs::create_directories(folder_ / "tool folder");
    fs::copy_file(ARGV_WRITER_PATH, folder_ / "tool folder" / "Tool");
    // The program is named relative to the current folder, whose blank checks that the folder
    // reaches the child unsplit as its cwd.
    fs::current_path(folder_ / "tool folder");

    struct Case {
        std::string argv0;
        std::vector<std::string> arguments;
    };
    // An empty argv0 must arrive as an empty argv[0], and the second case's arguments with blanks,
    // quotes and an empty one must each arrive whole.
    const Case cases[] = {
        { "", {} },
        { (folder_ / "tool folder" / "Tool.exe").string(), { "-Harbinet", " two  blanks ", "\"quoted\"", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        // Removing the file keeps the previous case's output from passing the wait.
        fs::remove(output);
        ASSERT_EQ(platform::StartInConsoleWindow("Tool.exe", c.argv0, c.arguments), ConsoleStartResult::Started);
        ASSERT_TRUE(testsupport::PollUntil([&] { return fs::exists(output); }, 20s)) << "nothing ran";
        std::string expected = "cwd=" + (folder_ / "tool folder").string() + "\nargv[0]=" + c.argv0 + "\n";
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            expected += "argv[" + std::to_string(i + 1) + "]=" + c.arguments[i] + "\n";
        std::string text;
        // The file may appear before the writer has finished it, so reading repeats until it
        // matches or 5 s pass, and EXPECT_EQ then shows the last read.
        testsupport::PollUntil(
            [&] {
                std::ifstream file(output, std::ios::binary);
                std::stringstream read;
                read << file.rdbuf();
                text = read.str();
                return text == expected;
            },
            5s);
        EXPECT_EQ(text, expected);
    }
}

} // namespace
