// The monitor window's rules that need no window: the start rule, the clock,
// the time servers' fail-over, the run's header, the version file, the IRC
// command and the box texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lagmonitor/rules/irc_post.h"
#include "lagmonitor/rules/message_texts.h"
#include "lagmonitor/rules/monitor_clock.h"
#include "lagmonitor/rules/run_header.h"
#include "lagmonitor/rules/start_rule.h"
#include "lagmonitor/rules/time_servers.h"
#include "lagmonitor/rules/update_check.h"
#include "tests/support/env/scoped_env.h"
#include "tests/support/local_time.h"
#include "tests/support/servers/daytime_server.h"
#include "tests/support/servers/scoped_settings.h"
#include "tests/support/servers/time_server.h"

namespace lagmonitor {
namespace {

TEST(StartRuleTest, validipCountsDotsAndDigitsOnly)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        { "192.168.0.2", true },
        { "192.168.0.1", false }, // the placeholder
        { "999.1.1.1", true }, // no ranges
        { "...", true }, // no empty groups
        { "1.2.3", false },
        { "1.2.3.a", false },
        { "1.2.3.4.5", false },
        { " 1.2.3.4", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(validip(c.text), c.valid) << c.text;
}

// StartAllowed returns no verdict (nullopt) whenever the chosen row is 0, whatever else is
// entered. Otherwise it returns true only when the chosen row equals the selected one, validip
// accepts the ip and the match id is one to sixteen digits: seventeen digits, "../x" or an empty
// id give false.
TEST(StartRuleTest, StartAllowedNeedsTheChosenRowSelectedAValidIpAndAMatchId)
{
    struct Case {
        const char* name;
        int chosen;
        int selected;
        const char* ip;
        const char* match_id;
        // nullopt here means the start button is left as it is, not switched on or off.
        std::optional<bool> allowed;
    };
    const Case cases[] = {
        { "all three", 1, 1, "192.168.0.2", "4711", true },
        { "placeholder ip", 1, 1, "192.168.0.1", "4711", false },
        { "short ip", 2, 2, "1.2.3", "4711", false },
        { "letter in ip", 2, 2, "1.2.3.a", "4711", false },
        { "no match id", 1, 1, "192.168.0.2", "", false },
        { "match id with a folder", 1, 1, "192.168.0.2", "../x", false },
        { "match id of seventeen digits", 1, 1, "192.168.0.2", "12345678901234567", false },
        { "match id of sixteen digits", 1, 1, "192.168.0.2", "1234567890123456", true },
        { "chosen row not selected", 2, 1, "192.168.0.2", "4711", false },
        { "no adapter: button keeps its state", 0, 0, "192.168.0.2", "4711", std::nullopt },
        { "no adapter, nothing entered", 0, 1, "", "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartAllowed(c.chosen, c.selected, c.ip, c.match_id), c.allowed) << c.name;
}

// AdvanceClock adds one second to an "HH:MM:SS" text and carries into minutes and hours, e.g.
// "09:59:59" becomes "10:00:00", while "23:59:59" wraps to "00:00:00". A text not in two-digit
// form with colons is returned unchanged.
TEST(MonitorClockTest, AdvancesOneSecondWithItsCarries)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        { "00:00:00", "00:00:01" },
        { "00:00:09", "00:00:10" },
        { "00:00:59", "00:01:00" },
        { "09:59:59", "10:00:00" },
        { "12:34:58", "12:34:59" },
        { "22:59:59", "23:00:00" },
        { "23:59:59", "00:00:00" },
        // What is not a clock text stays as it is.
        { "", "" },
        { "1:2:3", "1:2:3" },
        { "ab:cd:ef", "ab:cd:ef" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdvanceClock(c.before), c.after) << c.before;
}

TEST(MonitorClockTest, ClockTextIsTheTimeOfDayWhateverTheDateForm)
{
    // ClockText keeps only the time of day, zero-padded to two digits each, so 23,5,9 gives
    // "23:05:09".
    EXPECT_EQ(ClockText(testsupport::LocalTm(2007, 4, 15, 1, 51, 43)), "01:51:43");
    EXPECT_EQ(ClockText(testsupport::LocalTm(2007, 4, 15, 0, 0, 0)), "00:00:00");
    EXPECT_EQ(ClockText(testsupport::LocalTm(2007, 12, 31, 23, 5, 9)), "23:05:09");
}

// The reading's text follows the date and time form of the locale in LC_ALL, while its clock is
// always the 24-hour "HH:MM:SS" cut from the same instant, even where the text shows "AM".
TEST(TimeServersTest, ReadingTextsInTheUsersFormAndTheClockFromTheReadingItself)
{
    const std::time_t when = testsupport::LocalTimeT(2007, 4, 15, 1, 51, 43);
    {
        // Each ScopedEnv lives only in its own block, so the German setting is undone before the
        // US one is set.
        testsupport::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
        const ActualTime reading = ActualTimeOf(when);
        EXPECT_EQ(reading.text, "15.04.2007 01:51:43");
        EXPECT_EQ(reading.clock, "01:51:43");
    }
    {
        testsupport::ScopedEnv us("LC_ALL", "en_US.UTF-8");
        const ActualTime reading = ActualTimeOf(when);
        EXPECT_EQ(reading.text, "04/15/2007 01:51:43 AM");
        EXPECT_EQ(reading.clock, "01:51:43");
    }
    // Midnight has a clock text too.
    EXPECT_EQ(ActualTimeOf(testsupport::LocalTimeT(2007, 4, 15, 0, 0, 0)).clock, "00:00:00");
}

// ReadTimeServers asks the servers in list order and erases each one that fails from the front. It
// stops at the first answer, so the reading is the third server's 20:15:00, not the fourth's
// minute later, and the fourth is never contacted but stays in the list behind the answering one.
TEST(TimeServersTest, FailedServersAreDroppedFromTheFrontAndTheAnsweringOneLeads)
{
    testsupport::ClosedPort refused1("127.0.0.2");
    testsupport::ClosedPort refused2("127.0.0.3");
    const std::time_t when = testsupport::LocalTimeT(2007, 4, 15, 20, 15, 0);
    const auto third = testsupport::TimeServer::Telling("127.0.0.4", when);
    const auto fourth = testsupport::TimeServer::Telling("127.0.0.5", when + 60);
    std::vector<std::string> servers { refused1.HostPort(), refused2.HostPort(), third->HostPort(),
        fourth->HostPort() };

    const auto reading = ReadTimeServers(servers);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->clock, "20:15:00");
    EXPECT_EQ(servers, (std::vector<std::string> { third->HostPort(), fourth->HostPort() }));
    EXPECT_EQ(third->Connections(), 1u);
    EXPECT_EQ(fourth->Connections(), 0u);
}

// A reply of only two bytes counts as a failed server, like a refused one: it is erased and the
// next server's 08:00:01 is used.
TEST(TimeServersTest, AServerSendingTwoBytesIsAFailureNotTheYear1900)
{
    testsupport::TimeServer two_bytes("127.0.0.2", std::string("\xC9\xA2", 2));
    const auto next = testsupport::TimeServer::Telling("127.0.0.3", testsupport::LocalTimeT(2007, 4, 15, 8, 0, 1));
    std::vector<std::string> servers { two_bytes.HostPort(), next->HostPort() };
    const auto reading = ReadTimeServers(servers);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->clock, "08:00:01");
    EXPECT_EQ(servers, std::vector<std::string> { next->HostPort() });
}

// The built-in list names eleven real hosts (only looked at, never asked):
// no placeholder of a name that cannot exist.
TEST(TimeServersTest, TheBuiltInListNamesElevenPublicHosts)
{
    // With an empty settings list in place, the list returned is the built-in one.
    testsupport::ScopedSettings none({});
    const std::vector<std::string> servers = BuiltInTimeServers();
    ASSERT_EQ(servers.size(), 11u);
    for (const std::string& host : servers) {
        SCOPED_TRACE(host);
        // Every host must appear exactly once, contain a dot, and end in none of the reserved
        // suffixes below.
        EXPECT_EQ(std::count(servers.begin(), servers.end(), host), 1);
        EXPECT_NE(host.find('.'), std::string::npos);
        for (const char* reserved : { ".example", ".test", ".invalid", ".localhost", ".local" })
            EXPECT_FALSE(host.ends_with(reserved)) << reserved;
    }
}

// When every server fails there is no reading, but the last server is kept, so failures never
// leave the list empty. A second call then asks that server again, and only an already empty list
// yields nothing.
TEST(TimeServersTest, WhenEveryServerFailsTheLastOneStays)
{
    testsupport::ClosedPort refused1("127.0.0.2");
    testsupport::ClosedPort refused2("127.0.0.3");
    std::vector<std::string> servers { refused1.HostPort(), refused2.HostPort() };
    EXPECT_FALSE(ReadTimeServers(servers));
    EXPECT_EQ(servers, std::vector<std::string> { refused2.HostPort() });
    // Asked again, the last one is asked again.
    const auto again = ReadTimeServers(servers, [](const std::string& host) {
        EXPECT_EQ(host.rfind("127.0.0.3:", 0), 0u);
        return platform::TimeReading { true, 0, {} };
    });
    EXPECT_TRUE(again);
    std::vector<std::string> none;
    EXPECT_FALSE(ReadTimeServers(none));
}

TEST(RunHeaderTest, LinesInOrderWithEveryAdapterRow)
{
    // HeaderLines yields a fixed order: the start line, server, version, mode, language, match id
    // and opponent, then one numbered line per adapter row from #1, the chosen row marked MANUALLY
    // unless automatic, and the own IP.
    RunFacts facts;
    facts.actual_time = "15.04.2007 01:51:43";
    facts.time_server = "127.0.0.4:3737";
    facts.match_id = "4711";
    facts.opponent_ip = "10.0.0.9";
    facts.adapter_rows = { "eth0 --- 192.168.1.20", "wlan0 --- 10.1.1.2" };
    facts.chosen_row = 2;
    facts.own_ip = "127.0.0.5";
    const std::vector<std::string> expected {
        "Log start - 15.04.2007 01:51:43",
        "NTP-Server: 127.0.0.4:3737",
        "Version: 1.8",
        "Mode: default",
        "Language: International",
        "Match-ID: 4711",
        "Opponent IP: 10.0.0.9",
        "Adapter #1: eth0 --- 192.168.1.20",
        "Adapter #2: wlan0 --- 10.1.1.2",
        "Chosen Adapter: #2 *** Adapter chosen MANUALLY ***",
        "Own Internet IP: 127.0.0.5",
    };
    EXPECT_EQ(HeaderLines(facts), expected);

    facts.resume = true;
    facts.automatic = true;
    facts.chosen_row = 1;
    const auto lines = HeaderLines(facts);
    EXPECT_EQ(lines.front(), "Log resume - 15.04.2007 01:51:43");
    // Index 9 is the chosen-adapter line, because seven lines precede the two adapter rows.
    EXPECT_EQ(lines[9], "Chosen Adapter: #1 *** Adapter chosen AUTOMATICALLY ***");
    // The first log of a match is the match id followed by "_1.pgr".
    EXPECT_EQ(FirstLogName("4711"), "4711_1.pgr");
}

// ParseVersionFile splits at the last digit that is directly followed by a line feed. Everything
// up to that digit is the version and everything after the line feed is the address. With CR LF no
// digit meets a line feed, so both stay empty, and an address ending in "2\n" pulls the whole text
// into the version.
TEST(VersionFileTest, TheLastDigitBeforeALineFeedSplitsVersionAndAddress)
{
    struct Case {
        const char* name;
        const char* body;
        const char* version;
        const char* url;
        bool current;
    };
    const Case cases[] = {
        { "current", "Version: 1.8\nhttp://dl.example/p.zip", "Version: 1.8", "http://dl.example/p.zip", true },
        { "other version", "Version: 1.9\nhttp://dl.example/p19.zip", "Version: 1.9", "http://dl.example/p19.zip",
            false },
        { "CR LF", "Version: 1.8\r\nhttp://dl.example/p.zip", "", "", false },
        { "address ends in digit and LF", "Version: 1.8\nhttp://dl.example/p2\n", "Version: 1.8\nhttp://dl.example/p2",
            "", false },
        { "empty", "", "", "", false },
        { "digit last, no LF", "Version: 1.8", "", "", false },
        { "no address", "Version: 1.8\n", "Version: 1.8", "", true },
    };
    for (const Case& c : cases) {
        // Every body here parses, even an empty one; only an oversized body gives no file.
        const std::optional<VersionFile> file = ParseVersionFile(c.body);
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->newversion, c.version) << c.name;
        EXPECT_EQ(file->downloadurl, c.url) << c.name;
        // Only a version exactly "Version: 1.8" counts as current, with or without an address.
        EXPECT_EQ(IsCurrentVersion(*file), c.current) << c.name;
    }
}

// The limit is inclusive: a body of exactly kVersionFileMaxBytes parses and is current, while one
// more byte yields no file at all.
TEST(VersionFileTest, AnAnswerBeyondFourKilobytesIsNoVersionFile)
{
    std::string body = "Version: 1.8\nhttp://dl.example/";
    body.resize(kVersionFileMaxBytes, 'x');
    const auto file = ParseVersionFile(body);
    ASSERT_TRUE(file);
    EXPECT_TRUE(IsCurrentVersion(*file));
    body += 'x';
    EXPECT_FALSE(ParseVersionFile(body));
}

// NoticeText prefixes the fixed sentence and shows at most two lines of at most 32 characters
// each, counted as characters and not bytes. A cut line ends in "...", and when a third line is
// dropped the second gets "...", so "1\n2\n3" shows "1\n2...".
TEST(VersionFileTest, TheNoticeShowsTwoLinesOfThirtyTwoCharactersAtMost)
{
    const std::string umlaut = "\u00FC"; // two bytes
    auto times = [](const std::string& text, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // Exactly 32 characters is within the limit and shown uncut, whereas 33 keeps 32 plus "...".
    const std::string full(32, '9');
    struct Case {
        const char* name;
        std::string version;
        std::string shown;
    };
    const Case cases[] = {
        { "short", "Version: 1.9", "Version: 1.9" },
        { "two lines", "Version: 1.8\nhttp://dl.example/p2", "Version: 1.8\nhttp://dl.example/p2" },
        { "thirty-two", full, full },
        { "thirty-three", full + "9", full + "..." },
        { "two-byte characters", times(umlaut, 33), times(umlaut, 32) + "..." },
        { "each line cut", full + "99\n" + full + "9", full + "...\n" + full + "..." },
        { "third line", "1\n2\n3", "1\n2..." },
        { "a megabyte of lines", times("1\n", 500'000), "1\n1..." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticeText(c.version), "New Pingrove Version available: " + c.shown) << c.name;
}

// IrcCommand builds the "//msg $active My IP: " command only for a dotted address or "n/a". The
// refused list covers a piped command, "$" variables, three or five groups, a group above 255, an
// empty group, a trailing space and a four-digit group.
TEST(IrcPostTest, OnlyADottedAddressOrNotAvailableIsPosted)
{
    EXPECT_EQ(IrcCommand("127.0.0.5"), "//msg $active My IP: 127.0.0.5");
    EXPECT_EQ(IrcCommand("n/a"), "//msg $active My IP: n/a");
    for (const char* refused : { "1.2.3.4 | //quit", "$me", "1.2.3.$ip", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3",
             "", "1.2.3.4 ", "0001.2.3.4" })
        EXPECT_FALSE(IrcCommand(refused)) << refused;
}

TEST(MessageTextsTest, LinesAreJoinedByLineFeedCarriageReturnAndShownAsLines)
{
    // JoinLines puts "\n\r" between lines, so an empty middle line gives two pairs, and
    // DisplayLines turns each pair back into one line feed.
    EXPECT_EQ(JoinLines({ "a", "", "b" }), "a\n\r\n\rb");
    EXPECT_EQ(DisplayLines("a\n\r\n\rb"), "a\n\nb");
    const std::string help = StartHelpText();
    // The help text must start with this line and contain the blocked-address line, each joined
    // with "\n\r".
    EXPECT_EQ(help.rfind("If the \"Start monitoring\" button remains disabled\n\r", 0), 0u);
    EXPECT_NE(help.find("\n\rIP \"192.168.0.1\" because this IP is blocked for example!"), std::string::npos);
    // The failed-check box text is German in UTF-8 and is compared after DisplayLines, so plain
    // line feeds separate its lines.
    EXPECT_EQ(DisplayLines(UpdateCheckFailedText()),
        "Es konnte nicht auf eine neue Version gepr\u00FCft werden!\n"
        "Bitte pr\u00FCfe dies sofort im Varlo PES4 Forum!\n"
        "\n"
        "Daf\u00FCr \u00F6ffnet sich, sobald du OK klickst, automatisch\n"
        "das Forum in deinem Standart-Browser!");
}

} // namespace
} // namespace lagmonitor
