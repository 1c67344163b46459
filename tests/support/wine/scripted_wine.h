#pragma once

#include "tests/support/env/scoped_env.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// How one run of the scripted `wine` below answers.
struct WineAnswer {
    // Ends with `status`, after printing the Wine bridge's answer for a
    // started program (ScriptedWine::kPrintedId on a line, as the bridge
    // prints it) when `printsId`.
    static WineAnswer Exit(int status, bool printsId = false);
    // Waits `delay` (as Wine does while it updates its prefix), then hands
    // over to the real `wine`.
    static WineAnswer RealWine(std::chrono::seconds delay = std::chrono::seconds(0));

    std::optional<int> status; // none: the real `wine`
    bool printsId = false;
    std::chrono::seconds delay { 0 };
};

// `wine` first on PATH while the object lives, standing in for Wine as the
// Wine bridge's client runs it. Every run is recorded, then answers as
// `answers` says for it: the first run the first answer, and so on, the last
// answer for every run after.
class ScriptedWine {
public:
    static constexpr int kPrintedId = 4242;
    // The variable whose value each run records.
    static constexpr const char* kMarkVariable = "HARBINET_TEST_MARK";

    ScriptedWine(const std::filesystem::path& folder, const std::vector<WineAnswer>& answers);
    ScriptedWine(const ScriptedWine&) = delete;
    ScriptedWine& operator=(const ScriptedWine&) = delete;

    // What one run was given, and when it began.
    struct Run {
        std::filesystem::path folder;
        std::string mark; // the value of kMarkVariable
        double startedSeconds = 0; // since the system started
        std::vector<std::string> arguments;
    };
    // The runs so far, in order.
    std::vector<Run> Runs() const;

private:
    std::filesystem::path runs_;
    std::optional<ScopedEnv> path_;
};

} // namespace testsupport
