/*
 * Checks how ComposeReportLines turns a match's facts into the nine report lines, and how
 * MatchListText, DigestLine and ProcessListText put such lines into file text. Most tests start
 * from GermanMatch, change one fact and compare a single line or the whole text. Texts from
 * outside have control bytes such as tab, CR, LF, DEL and ESC replaced by '?', while Latin-1 bytes
 * above 0x7F stay. The match list is nine Base64 lines and a tenth line with the MD5 of the nine
 * plain lines joined, written as lowercase hex pairs each followed by a space.
 */
#include "patcher/report_lines.h"

#include "platform/codec.h"
#include "tests/support/files/crlf_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace patcher;
using testsupport::CrLfLines;

// The base facts that every test here starts from; their report is spelled out in full in
// AFullReport, so a case that changes one fact changes only the line it checks.
MatchFacts GermanMatch()
{
    MatchFacts facts;
    facts.systemTime = "15.04.2007 01:51:43";
    facts.internetTime = "07-04-14 23:51:40";
    facts.homeName = "FC Bayern München";
    facts.awayName = "Werder Bremen";
    facts.homeGoals = 3;
    facts.awayGoals = 1;
    facts.clock = 5406;
    facts.endKind = 1;
    facts.difficulty = 3;
    facts.speed = 2;
    facts.length = 6;
    facts.ip = "127.0.0.9";
    facts.pingTimes = { 40, 50, 61 };
    facts.userName = "Tarrow";
    return facts;
}

TEST(ReportLines, AFullReport)
{
    // The ping average is 151 / 3 = 50.33, shown as 50; difficulty 3 is named World-Class, speed 2
    // Faster, and length 6 is shown as "2x6 mins".
    const ReportLines expected {
        "Systemtime: 15.04.2007 01:51:43",
        "Internettime: 07-04-14 23:51:40",
        "Home: FC Bayern München  3 Goals",
        "Away: Werder Bremen  1 Goals",
        "Game ended after 5406 seconds",
        "Difficulty: World-Class | Speed: Faster | Length: 2x6 mins",
        "IP Address: 127.0.0.9",
        "Ping: 40 ms | 50 ms | 61 ms | Average = 50ms",
        "Tarrow",
    };
    EXPECT_EQ(ComposeReportLines(GermanMatch()), expected);
}

TEST(ReportLines, SingleLinesByCase)
{
    struct Case {
        const char* title;
        void (*change)(MatchFacts&);
        // Index into the nine lines: 0 and 1 are the times, 2 and 3 the teams, 4 the clock, 5 the
        // settings, 6 the IP, 7 the pings and 8 the user name.
        std::size_t line; // 0-based
        const char* text;
    };
    const Case cases[] = {
        { "average of 10000, 10000, 35",
            [](MatchFacts& f) {
                // Two timed-out pings of 10000 each and one of 35: 20035 / 3 = 6678.33, shown as
                // 6678.
                f.pingTimes = { 10000, 10000, 35 };
            },
            7, "Ping: 10000 ms | 10000 ms | 35 ms | Average = 6678ms" },
        { "no replies",
            [](MatchFacts& f) {
                f.pingTimes = { 0, 0, 0 };
            },
            7, "Ping: 0 ms | 0 ms | 0 ms | Average = 0ms" },
        { "ended otherwise", [](MatchFacts& f) { f.endKind = 2; }, 4, "Game ended after 5406 seconds **" },
        { "speed 5", [](MatchFacts& f) { f.speed = 5; }, 5, "Difficulty: World-Class | Speed:  | Length: 2x6 mins" },
        { "difficulty 5",
            [](MatchFacts& f) {
                // Difficulty 5 and any speed past 3 have an empty name, while speed 0 is "Slow"
                // and length 10 shows as "2x10".
                f.difficulty = 5;
                f.speed = 0;
                f.length = 10;
            },
            5, "Difficulty:  | Speed: Slow | Length: 2x10 mins" },
        { "negative goals", [](MatchFacts& f) { f.awayGoals = -1; }, 3, "Away: Werder Bremen  -1 Goals" },
        { "50-character name", [](MatchFacts& f) { f.homeName = std::string(50, 'N'); }, 2,
            "Home: NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN  3 Goals" },
        { "no user name", [](MatchFacts& f) { f.userName.clear(); }, 8, "" },
        { "no IP", [](MatchFacts& f) { f.ip = "could not resolve ip"; }, 6, "IP Address: could not resolve ip" },
        // Texts from outside never bring a line end or another control byte.
        { "IP page with a line end", [](MatchFacts& f) { f.ip = "1.2.3.4\r\nPing: 1 ms"; }, 6,
            "IP Address: 1.2.3.4??Ping: 1 ms" },
        { "daytime answer with a line end", [](MatchFacts& f) { f.internetTime = "07-03-14\r\n"; }, 1,
            "Internettime: 07-03-14??" },
        { "team name with a tab and DEL", [](MatchFacts& f) { f.homeName = "FC\tB\x7f\x1b"; }, 2,
            "Home: FC?B??  3 Goals" },
        { "user name with a line feed", [](MatchFacts& f) { f.userName = "Tar\nrow"; }, 8, "Tar?row" },
        { "Latin-1 letters stay", [](MatchFacts& f) { f.awayName = "1. FC K\xf6ln \x80"; }, 3,
            "Away: 1. FC K\xf6ln \x80  1 Goals" },
    };
    for (const Case& c : cases) {
        MatchFacts facts = GermanMatch();
        c.change(facts);
        // Each case starts from fresh base facts, so changes never carry over from one case to the
        // next.
        EXPECT_EQ(ComposeReportLines(facts)[c.line], c.text) << c.title;
    }
}

TEST(ReportLines, Names)
{
    const char* speeds[] = { "Slow", "Normal", "Faster", "" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SpeedName(i), speeds[i]);
    EXPECT_EQ(SpeedName(-1), "");
    const char* difficulties[] = { "Beginner", "Amateur", "Pro", "World-Class", "Uber", "" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DifficultyName(i), difficulties[i]);
    // Only an end marker of exactly 14000 counts as a normal end (kind 1); anything less,
    // including 0 or no value at all, gives kind 2, which adds the "**" seen in SingleLinesByCase.
    EXPECT_EQ(EndKindOf(14000.0f), 1);
    EXPECT_EQ(EndKindOf(13999.999f), 2);
    EXPECT_EQ(EndKindOf(0.0f), 2);
    EXPECT_EQ(EndKindOf(std::nullopt), 2);
}

TEST(ReportLines, MatchListHasNineEncodedLinesAndTheDigest)
{
    for (const bool withUser : { true, false }) {
        MatchFacts facts = GermanMatch();
        if (!withUser)
            facts.userName.clear();
        const ReportLines lines = ComposeReportLines(facts);
        const std::vector<std::string> file = CrLfLines(MatchListText(lines));
        ASSERT_EQ(file.size(), 10u);
        std::string joined;
        for (std::size_t i = 0; i < 9; ++i) {
            // Each of the first nine file lines is the Base64 of the plain line with the same
            // index.
            EXPECT_EQ(platform::codec::Base64Decode(file[i]), lines[i]) << i;
            joined += lines[i];
        }
        // An empty user name encodes to an empty line, yet the line is still written, so the file
        // always has ten lines.
        EXPECT_EQ(file[8].empty(), !withUser);

        const std::string& digest = file[9];
        // 16 digest bytes, each written as two hex digits and a space: 48 characters, ending in a
        // space.
        ASSERT_EQ(digest.size(), 48u);
        EXPECT_EQ(digest.back(), ' ');
        std::ostringstream hex;
        for (const std::uint8_t byte : platform::codec::Md5(joined))
            hex << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 15] << ' ';
        EXPECT_EQ(digest, hex.str());
        EXPECT_EQ(DigestLine(lines), digest);
    }
    // The digest of the lines of a known report, fixed so a change of the
    // joining (separators, encoded instead of plain lines) shows.
    EXPECT_EQ(
        DigestLine({ "a", "b", "c", "", "", "", "", "", "" }), "90 01 50 98 3c d2 4f b0 d6 96 3f 7d 28 e1 7f 72 ");
}

TEST(ReportLines, ProcessLists)
{
    // An empty list gives empty text, while a single empty name still gives a line of its own.
    EXPECT_EQ(ProcessListText({}), "");
    EXPECT_EQ(ProcessListText({ "" }), "\r\n");
    EXPECT_EQ(ProcessListText({ "systemd", "unknown", "Xvfb" }), "c3lzdGVtZA==\r\ndW5rbm93bg==\r\nWHZmYg==\r\n");
    // A name with a line end inside is still one name.
    const std::vector<std::string> lines = CrLfLines(ProcessListText({ "cheat\nFifa07.exe", "a\r\tb" }));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(platform::codec::Base64Decode(lines[0]), "cheat?Fifa07.exe");
    EXPECT_EQ(platform::codec::Base64Decode(lines[1]), "a??b");
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("process" + std::to_string(i));
    EXPECT_EQ(CrLfLines(ProcessListText(many)).size(), 300u);
}

} // namespace
