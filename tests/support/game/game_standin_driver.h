#pragma once

#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace testsupport {

struct GameStandInOptions {
    std::string instance = "fifa07";
    std::string windowClass = "Fifa 07Class";
    std::string title = "FIFA 07";
    bool asNobody = false; // run as uid/gid 65534
    // With asNobody: the group id (uid 65534 still), and the file name of
    // the program (the game's own when empty) that the process list shows.
    int nobodyGroup = 65534;
    std::string fileName {};
    // Not dumpable: the kernel lets only a program with the tracing right
    // (CAP_SYS_PTRACE) open its memory, even one of the same user.
    bool undumpable = false;
    // The command that starts the native stand-in in place of the built
    // program (asNobody then does not apply): a copy the test made, run as
    // the test chooses; the stand-in's arguments follow it.
    std::vector<std::string> command {};

    // A Windows program to run under Wine (in the prefix that WINEPREFIX
    // names) in place of the native stand-in, answering the same commands;
    // its window is looked for with the class, the title and wineProgram
    // (the instance and asNobody do not apply).
    std::string windowsProgram {};
    std::optional<std::string> wineProgram {};

    // A window as Wine shows the game's: instance and class are the program's
    // file name in lower case.
    static GameStandInOptions AsUnderWine()
    {
        GameStandInOptions options;
        options.instance = options.windowClass = "fifa07.exe";
        return options;
    }
};

// Runs the game stand-in (a separate process with the game's memory and
// window) on the display in DISPLAY and drives it. Every failure to talk to it
// throws std::runtime_error.
class GameStandIn {
public:
    // Starts it and waits until its window can be found (and, under a window
    // manager, is managed).
    explicit GameStandIn(GameStandInOptions options = {});
    // Stops it (kills it if it does not exit).
    ~GameStandIn();
    GameStandIn(const GameStandIn&) = delete;
    GameStandIn& operator=(const GameStandIn&) = delete;

    // Stays the same after Stop, so tests can check that it is gone.
    int pid() const { return pid_; }
    platform::WindowHandle window() const { return window_; }

    void SetInt(std::uint32_t address, std::int32_t value);
    void SetFloat(std::uint32_t address, float value);
    // Raw bytes, up to 50, nothing added (no zero byte unless given).
    void SetText(std::uint32_t address, std::string_view bytes);
    std::int32_t GetInt(std::uint32_t address);
    float GetFloat(std::uint32_t address);
    // The 50 raw bytes at the address.
    std::string GetTextBytes(std::uint32_t address);
    // Sets every value in one command, so a test can script a match moment.
    void Apply(const std::vector<std::pair<std::uint32_t, std::variant<std::int32_t, float>>>& values);

    void Iconify();
    void Restore();
    // Ends the process now (the game closes); its window is gone on return.
    void Stop();

private:
    std::string Command(const std::string& line);
    std::string ReadLine();

    int pid_ = -1;
    bool running_ = false;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
    platform::WindowHandle window_ = 0;
};

// Runs the game_reader helper with the arguments (see game_reader.cpp), as
// uid/gid 65534 when asked, and gives what it printed (without the line end).
std::string RunGameReader(const std::vector<std::string>& args, bool asNobody = false);

// Runs the game_reader helper with the arguments after the prefix (a command
// that runs what follows it) and gives all it wrote to standard output and
// standard error, until it ended.
std::string RunGameReaderAfter(const std::vector<std::string>& prefix, const std::vector<std::string>& args);
// The same with a copy of the game_reader helper (as an install lays it out).
std::string RunGameReaderAfter(
    const std::vector<std::string>& prefix, const std::string& reader, const std::vector<std::string>& args);

// What a run of game_reader's "read-int-times" printed: its "none" lines
// and the notices that the game's process (pid) was refused.
struct RefusalOutput {
    int none = 0;
    std::vector<std::string> notices;
};
RefusalOutput ParseRefusals(const std::string& output, int pid);

} // namespace testsupport
