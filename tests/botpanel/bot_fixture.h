#pragma once

#include "panel_fixture.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace botpanel::testing {

// What one start of the stand-in bot wrote.
struct BotRun {
    std::string folder;
    std::int64_t startMs = 0;
    std::vector<std::string> argv;
};

// One command line split into its fields: quoted values without their
// quotes, bare words as they stand; and the blanks after each field. Values
// that hold a double quote cannot be split this way.
struct CommandLineFields {
    std::vector<std::string> values;
    std::vector<std::string> separators;
};
CommandLineFields SplitFields(const std::string& line);

// The line with the demo name's time part ("2007.03.14_18.22.05") written as
// "TIME"; empty when the line holds no such time part.
std::string WithDemoTimeMarked(const std::string& line);

// The command line of the example settings (server ircserver, bot Robo,
// host Anna, client Ben, channel #league, game type Friendly, every switch
// on, the other settings as at start-up) with "TIME" for the demo name's
// time part, and the Internet time and external IP fields as given.
std::string ExampleCommandLine(const std::string& internetTime = "07-03-14 18:22:05", const std::string& ip = kTestIp);

// The panel with the native stand-in bot as "Vennick" (the native form of
// "Vennick.exe") in the bot's folder.
class BotStartTest : public PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The runs of the stand-in so far, waiting until there are `count`.
    std::vector<BotRun> WaitForBots(std::size_t count, int timeoutMs = 10000) const;

    // The example settings in the form.
    static void FillExample(TVennickMainGUI& form);
    static void Fill(TVennickMainGUI& form, const char* server, const char* botnick, const char* host,
        const char* client, const char* channel, const char* spieltyp);

    std::filesystem::path botFolder_;
    std::filesystem::path output_;
};

} // namespace botpanel::testing
