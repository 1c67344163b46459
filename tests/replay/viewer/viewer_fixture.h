#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "replay/demo_header.h"
#include "replay/demo_record.h"
#include "replay/viewer/playa.h"

namespace viewertest {

// A record with match data: clock, goals and team ids as given, every player
// and the ball at a place of its own so a frame shows which record it is.
replay::DemoRecord MatchRecord(int clock, int homeGoals = 0, int awayGoals = 0, int homeTeam = 1, int awayTeam = 2);

replay::DemoHeader Header(const std::string& host = "Anna", const std::string& client = "Bert");

// The viewer started in a temporary folder of its own holding the data files,
// under SDL's dummy video and audio drivers, with the waits recorded instead
// of waited and the keys pressed by the test.
class ViewerTest : public ::testing::Test {
public:
    // A pixel of the screen, and of the pitch picture, as 0xRRGGBB.
    static std::uint32_t Pixel(int x, int y);
    static std::uint32_t BackgroundPixel(int x, int y);

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Match.f07d" (or another file) anew / appends to it.
    void WriteDemo(const std::string& content, const std::string& name = "Match.f07d");
    void AppendDemo(const std::string& content, const std::string& name = "Match.f07d");
    static std::string Records(int first, int last, int homeGoalsFrom = 0);

    // init, load_files and the start of the replay; false when one fails.
    bool Start();
    // One frame with the given keys held down for it.
    void Frame(std::set<int> keys = {});
    // The clock of the record the last frame showed (0 for the end screen).
    int Shown() const { return frameShowedEnd ? 0 : frameRecord.clock; }

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    std::set<int> keys_;
    std::vector<Uint32> waits_;
    bool started_ = false;
};

} // namespace viewertest
