#pragma once

#include "common/game_memory_map.h"
#include "platform/codec.h"
#include "tests/support/files/crlf_lines.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/game/game_standin_driver.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/loopback_http_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "zip_readers.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// What a report test needs around the report: a scratch folder as current
// folder and registry folder, the IP page and two daytime servers on loopback
// with the settings pointing at them, and the game stand-in showing a match
// that is over.
// What the IP page and the daytime servers of a ReportWorld answer.
struct ReportAnswers {
    std::string ipPage = "<html><body><IP>127.0.0.9</IP></body></html>";
    std::string daytime = kNistAnswer20070314;
};

class ReportWorld {
public:
    explicit ReportWorld(bool daytimeUp = true, bool ipUp = true, const ReportAnswers& answers = ReportAnswers())
        : http_(std::make_unique<LoopbackHttpServer>())
    {
        if (ipUp)
            http_->Serve("/pafiledb/uploads/launcher/ip.php", 200, answers.ipPage);
        std::vector<std::pair<std::string, std::string>> settings { { "SuiteWebHost", http_->HostPort() } };
        if (daytimeUp) {
            primary_ = std::make_unique<DaytimeServer>("127.0.0.2", answers.daytime);
            settings.emplace_back("PrimaryDaytimeServer", primary_->HostPort());
            settings.emplace_back("FallbackDaytimeServer", primary_->HostPort());
        } else {
            closedPrimary_ = std::make_unique<ClosedPort>("127.0.0.2");
            closedFallback_ = std::make_unique<ClosedPort>("127.0.0.3");
            settings.emplace_back("PrimaryDaytimeServer", closedPrimary_->HostPort());
            settings.emplace_back("FallbackDaytimeServer", closedFallback_->HostPort());
        }
        settings.emplace_back("PingTargetHost", "127.0.0.1");
        settings_ = std::make_unique<ScopedSettings>(settings);
        setenv("HARBINET_REGISTRY_DIR", (scratch_.path() / "registry").c_str(), 1);
    }
    ~ReportWorld() { unsetenv("HARBINET_REGISTRY_DIR"); }

    const ScratchFolder& scratch() const { return scratch_; }
    std::filesystem::path folder() const { return scratch_.path() / "program"; }

    // The match as the game holds it when it is over.
    void ShowMatchOver(GameStandIn& game, float endMarker = 14000.0f) const
    {
        namespace memory = common::game_memory;
        game.SetText(memory::kHomeTeamName, std::string("FC Bayern M\xfcnchen\0junk", 22));
        game.SetText(memory::kAwayTeamName, std::string("Werder Bremen\0", 14));
        game.Apply({ { memory::kMatchClock, std::int32_t { 5406 } }, { memory::kHomeGoals, std::int32_t { 3 } },
            { memory::kAwayGoals, std::int32_t { 1 } }, { memory::kDifficulty, std::int32_t { 3 } },
            { memory::kGameSpeed, std::int32_t { 2 } }, { memory::kGameLength, std::int32_t { 6 } },
            { memory::kEndMarker, endMarker } });
    }

    void WriteUserName(const std::string& name) const
    {
        std::filesystem::create_directories(scratch_.path() / "registry");
        std::ofstream(scratch_.path() / "registry" / "user.reg")
            << "WINE REGISTRY Version 2\n\n[Software\\\\EA SPORTS\\\\EA Sports Online]\n\"user\"=\"" << name << "\"\n";
    }

private:
    ScratchFolder scratch_;
    std::unique_ptr<LoopbackHttpServer> http_;
    std::unique_ptr<DaytimeServer> primary_;
    std::unique_ptr<ClosedPort> closedPrimary_;
    std::unique_ptr<ClosedPort> closedFallback_;
    std::unique_ptr<ScopedSettings> settings_;
};

// The lines of "match.lst" decoded, the digest line as it is, and whether
// the digest is the MD5 of the nine decoded lines joined.
struct DecodedMatchList {
    std::vector<std::string> lines;
    std::string digest;
    bool digestMatches = false;
};

inline DecodedMatchList DecodeMatchList(const std::string& text)
{
    DecodedMatchList out;
    const std::vector<std::string> raw = CrLfLines(text);
    std::string joined;
    for (std::size_t i = 0; i < raw.size() && i < 9; ++i) {
        out.lines.push_back(platform::codec::Base64Decode(raw[i]).value_or("<not Base64: " + raw[i] + ">"));
        joined += out.lines.back();
    }
    if (raw.size() == 10) {
        out.digest = raw[9];
        std::string hex;
        for (const std::uint8_t byte : platform::codec::Md5(joined)) {
            hex += "0123456789abcdef"[byte >> 4];
            hex += "0123456789abcdef"[byte & 15];
            hex += ' ';
        }
        out.digestMatches = out.digest == hex;
    }
    return out;
}

} // namespace testsupport
