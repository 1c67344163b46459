// "Start Bot" against the native stand-in bot: the command line it receives,
// byte for byte, for the switch states, empty and odd values, the league
// template, the time servers down and hostile answers of the IP page and the
// daytime server; one bot per press; none, silently, when there is no bot.
#include "bot_fixture.h"
#include "command_line_expect.h"

#include "common/internet_time.h"
#include "tests/support/servers/daytime_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <chrono>
#include <ostream>
#include <string>

namespace botpanel::testing {
namespace {

// Same clock and unit as the bot's recorded start time, so the two can be compared directly.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Field n (1-based) of a split line.
const std::string& Field(const CommandLineFields& fields, std::size_t n)
{
    // at() throws for a field past the end, and an n of 0 wraps to a huge index, so a short line
    // fails the test instead of reading past the vector.
    return fields.values.at(n - 1);
}

TEST_F(BotStartTest, ExampleSettingsGiveTheWholeCommandLine)
{
    auto form = MakeForm();
    FillExample(*form);
    const std::int64_t pressed = NowMs();
    form->Button1->click();

    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    const BotRun& run = runs.front();
    // Two entries: the whole command line reaches the bot as one argument, and argv[0] is
    // "Vennick.exe" though the file is named "Vennick".
    ASSERT_EQ(run.argv.size(), 2u);
    EXPECT_EQ(run.argv[0], "Vennick.exe");
    // The bot runs in the bot's folder and starts no earlier than the press.
    EXPECT_EQ(run.folder, botFolder_.string());
    EXPECT_GE(run.startMs, pressed);

    const std::string expected = ExampleCommandLine();
    // The demo time is the one part that varies, so it is marked before the comparison. The
    // password is masked in any failure output.
    EXPECT_TRUE(SameCommandLine(WithDemoTimeMarked(run.argv[1]), expected, kTestPassword));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(BotStartTest, SwitchStatesGiveTheirFlags)
{
    // Fields of the flags: Goals 9, Shots 10, Corners 11, Fouls 12, Offsides
    // 13, Cards 14, Crosses 23, Demo 24, IRC 25, Screens 26, Binds 28.
    constexpr std::pair<int, std::size_t> kFlagField[] = { { 1, 9 }, { 2, 10 }, { 3, 11 }, { 4, 12 }, { 6, 13 },
        { 8, 14 }, { 5, 23 }, { 7, 24 }, { 9, 25 }, { 11, 26 }, { 12, 28 } };
    // A flag field holds "0" when its box is checked. So "all on" expects no "1", and "as started"
    // expects one only for CheckBox7, which is unchecked at start-up.
    struct Case {
        const char* name;
        const char* streaming; // the settings file's switches
        std::vector<int> flagsOne; // the check boxes whose flag is "1"
    };
    // In "Goals and Cards off still send 0", keys 1 and 8 are 0, yet fields 9 and 14 stay "0"; 7=1
    // turns Demo on.
    const Case cases[] = {
        { "as started", "", { 7 } },
        { "all on", "7=1\r\n", {} },
        { "Goals and Cards off still send 0", "1=0\r\n7=1\r\n8=0\r\n", {} },
        { "several off", "2=0\r\n3=0\r\n4=0\r\n5=0\r\n6=0\r\n9=0\r\n12=0\r\n", { 2, 3, 4, 5, 6, 7, 9, 12 } },
        { "Demo and Screens off", "11=0\r\n", { 7, 11 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the output folder for each case lets WaitForBots(1) see only this case's bot.
        std::filesystem::remove_all(output_);
        std::filesystem::create_directories(output_);
        // Written before MakeForm, so the new form starts from these switches.
        WriteIni(std::string("[streaming]\r\n") + c.streaming);
        auto form = MakeForm();
        Fill(*form, "s", "n", "h", "c", "#x", "g");
        form->Button1->click();
        const auto runs = WaitForBots(1);
        ASSERT_EQ(runs.size(), 1u);
        const CommandLineFields fields = SplitFields(runs.front().argv.at(1));
        ASSERT_EQ(fields.values.size(), 36u);
        for (const auto& [box, field] : kFlagField) {
            const bool one = std::find(c.flagsOne.begin(), c.flagsOne.end(), box) != c.flagsOne.end();
            EXPECT_EQ(Field(fields, field), one ? "1" : "0") << "CheckBox" << box << ", field " << field;
        }
    }
}

TEST_F(BotStartTest, SeparatorsAndBareFieldsAreFixed)
{
    auto form = MakeForm();
    form->Button1->click();
    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    const std::string& line = runs.front().argv.at(1);
    const CommandLineFields fields = SplitFields(line);
    ASSERT_EQ(fields.values.size(), 36u);
    for (std::size_t n = 1; n <= 36; ++n) {
        // One blank after each field, two after fields 12 and 13, and none after field 36, which
        // ends the line.
        const char* blanks = n == 12 || n == 13 ? "  " : (n == 36 ? "" : " ");
        EXPECT_EQ(fields.separators[n - 1], blanks) << "after field " << n;
    }
    EXPECT_EQ(line.front(), '"');
    EXPECT_EQ(line.back(), '"');
    // The bare words of fields 17 to 20.
    EXPECT_NE(line.find(" beta beta beta beta "), std::string::npos);
}

TEST_F(BotStartTest, EmptyTextsGiveEmptyQuotes)
{
    // The IP page answering 404 leaves field 29 empty. Keys 13 to 15 at 0 leave no warning radio
    // button checked, which empties field 30.
    web_.Serve(common::kIpPagePath, 404, "gone");
    WriteIni("[streaming]\r\n13=0\r\n14=0\r\n15=0\r\n");
    auto form = MakeForm();
    Fill(*form, "", "", "", "", "", "");
    form->Button1->click();
    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    const CommandLineFields fields = SplitFields(runs.front().argv.at(1));
    ASSERT_EQ(fields.values.size(), 36u);
    // The server, host, client, channel, game type, bind, address and warning fields.
    for (const std::size_t n : { 1, 3, 4, 5, 15, 21, 29, 30 })
        EXPECT_EQ(Field(fields, n), "") << "field " << n;
    // The nickname keeps its "nick ^" prefix even when empty, and the demo name becomes
    // _vs__TIME.f06d.
    EXPECT_EQ(Field(fields, 2), "nick ^");
    EXPECT_TRUE(WithDemoTimeMarked(runs.front().argv[1]).find("\"_vs__TIME.f06d\"") != std::string::npos);
}

TEST_F(BotStartTest, QuotesInValuesPassUnchangedAndLongLinesWhole)
{
    auto form = MakeForm();
    const std::string longName(300, 'h');
    Fill(*form, "irc", "Robo", "A\"B", "C:D", "#c\"x", longName.c_str());
    form->Button1->click();
    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    const std::string line = WithDemoTimeMarked(runs.front().argv.at(1));
    // SplitFields cannot split values that hold quotes, so the start of the line is compared as
    // raw text. Each value is written between quotes unchanged.
    const std::string start = "\"irc\" \"nick ^Robo\" \"A\"B\" \"C:D\" \"#c\"x\" ";
    EXPECT_EQ(line.substr(0, start.size()), start);
    EXPECT_NE(line.find("\"" + longName + "\" \"no Template\""), std::string::npos);
    // In the demo name the quote and the colon become underscores: A"B gives A_B and C:D gives
    // C_D.
    EXPECT_NE(line.find("\"A\"B\" \"A_B_vs_C_D_TIME.f06d\""), std::string::npos);
    EXPECT_GT(line.size(), 900u);
    // The line still ends with the insert prefix's closing (' and its quote, so a line of over 900
    // bytes is not cut.
    EXPECT_EQ(line.substr(line.size() - 3), "('\"");
}

TEST_F(BotStartTest, LeagueChannelsChooseTheLeagueTemplate)
{
    struct Case {
        const char* channel;
        const char* sent;
    };
    // The league channels send the league template whatever the settings hold. The match is
    // case-sensitive, so "#VREL.LIVE" sends the configured "mine.tpl".
    const Case cases[] = {
        { "#vrel.live", "Vennick(VREL-german).tpl" },
        { "#feast", "Vennick(VREL-german).tpl" },
        { "#VREL.LIVE", "mine.tpl" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        std::filesystem::remove_all(output_);
        std::filesystem::create_directories(output_);
        WriteIni("[config]\r\n60=mine.tpl\r\n");
        auto form = MakeForm();
        form->Channel->setEditText(c.channel);
        form->Button1->click();
        const auto runs = WaitForBots(1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(Field(SplitFields(runs.front().argv.at(1)), 16), c.sent);
        EXPECT_EQ(Text(form->Template->text()), "mine.tpl");
        // "Save" (which the settings file is read back from) stores the choice.
        form->Button3->click();
        EXPECT_EQ(form->TemplateName(), c.sent);
        EXPECT_EQ(Text(form->Template->text()), c.sent);
    }
}

TEST_F(BotStartTest, TwoPressesStartTwoBotsAndBindsFollowTheRadioButtons)
{
    auto form = MakeForm();
    Fill(*form, "s", "n", "Anna", "Ben", "#x", "g");
    form->Button1->click();
    // One bot binds the host and the other the client.
    form->RadioButton2->click();
    form->Button1->click();
    const auto runs = WaitForBots(2);
    ASSERT_EQ(runs.size(), 2u);
    std::vector<std::string> binds;
    for (const BotRun& run : runs)
        binds.push_back(Field(SplitFields(run.argv.at(1)), 21));
    // Sorted, because directory_iterator visits the records in no set order.
    std::sort(binds.begin(), binds.end());
    EXPECT_EQ(binds, (std::vector<std::string> { "Anna", "Ben" }));
}

TEST_F(BotStartTest, NoBotShowsNothing)
{
    // Without the bot file, the press starts nothing and shows no message, yet the working folder
    // has still become the bot's folder.
    std::filesystem::remove(botFolder_ / "Vennick");
    auto form = MakeForm();
    form->Button1->click();
    EXPECT_TRUE(WaitForBots(1, 500).empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(std::filesystem::current_path(), botFolder_);
}

TEST_F(BotStartTest, RefusedNicknameIsReportedOnceAndStillSent)
{
    // Each nickname with the number of "Erroneous Nickname." boxes it should give. A blank, a
    // dollar sign or a non-ASCII letter is refused, and the second nickname holds several of these
    // yet gives a single box.
    const std::pair<const char*, std::size_t> cases[] = { { "Robo", 0 }, { "a b$\u00FC!", 1 }, { "J\u00F6rg", 1 } };
    for (const auto& [nick, boxes] : cases) {
        SCOPED_TRACE(nick);
        std::filesystem::remove_all(output_);
        std::filesystem::create_directories(output_);
        messages_.clear();
        auto form = MakeForm();
        form->Botnick->setEditText(QString::fromUtf8(nick));
        form->Button1->click();
        // Messages are checked right after the press. The bot is started all the same and gets the
        // nickname unchanged.
        EXPECT_EQ(messages_, std::vector<std::string>(boxes, "Erroneous Nickname."));
        const auto runs = WaitForBots(1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(Field(SplitFields(runs.front().argv.at(1)), 2), std::string("nick ^") + nick);
    }
}

TEST_F(BotStartTest, ColourBoxWithoutSelectionSendsItsLastCode)
{
    // 99 is outside the colour list, so ColorBox2 starts with no selection, and the general pair
    // is "01," with an empty second code.
    WriteIni("[colors]\r\n1=1\r\n2=99\r\n");
    auto form = MakeForm();
    // The output folder is not emptied between presses, so each call waits for the running total
    // and reads the pairs of every bot so far.
    auto pressAndReadGeneralPair = [&](std::size_t bots) {
        form->Button1->click();
        const auto runs = WaitForBots(bots);
        std::vector<std::string> pairs;
        for (const BotRun& run : runs)
            pairs.push_back(Field(SplitFields(run.argv.at(1)), 6));
        return pairs;
    };
    EXPECT_EQ(pressAndReadGeneralPair(1), std::vector<std::string> { "01," });
    form->ColorBox2->setCurrentIndex(3);
    auto pairs = pressAndReadGeneralPair(2);
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::string> { "01,", "01,03" }));
    // Clearing the selection again still sends the last code chosen, 03, not an empty one.
    form->ColorBox2->setCurrentIndex(-1);
    pairs = pressAndReadGeneralPair(3);
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::string> { "01,", "01,03", "01,03" }));
}

class BotStartTimeServersDown : public BotStartTest {
protected:
    // Both daytime servers point at ports that are closed.
    std::vector<std::pair<std::string, std::string>> ExtraSettings() const override
    {
        return { { "PrimaryDaytimeServer", primary_.HostPort() }, { "FallbackDaytimeServer", fallback_.HostPort() } };
    }
    testsupport::ClosedPort primary_ { "127.0.0.1" };
    testsupport::ClosedPort fallback_ { "127.0.0.2" };
};

TEST_F(BotStartTimeServersDown, TimeFieldCarriesTheFailureText)
{
    auto form = MakeForm();
    form->Button1->click();
    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    // With neither server answering, field 27 holds the failure text.
    EXPECT_EQ(Field(SplitFields(runs.front().argv.at(1)), 27), common::kNoInternetTime);
}

// The IP page and the daytime server are outside the user's hands (anyone on
// the plain-HTTP path, or a daytime server of their own, answers in their
// place): their texts reach the bot only in their own forms, so the line keeps
// its 36 fields and the database fields stay the panel's.
struct OutsideAnswers {
    const char* name;
    std::string ipPage;
    std::string daytimeAnswer;
    std::string time; // field 27 as the bot gets it
    std::string ip; // field 29
};

// gtest prints a failing parameter by its name only.
void PrintTo(const OutsideAnswers& answers, std::ostream* out)
{
    *out << answers.name;
}

class BotStartOutsideAnswers : public BotStartTest, public ::testing::WithParamInterface<OutsideAnswers> {
protected:
    std::vector<std::pair<std::string, std::string>> ExtraSettings() const override
    {
        // Primary and fallback are the same server, so the answer is used whichever one is asked.
        return { { "PrimaryDaytimeServer", answering_.HostPort() },
            { "FallbackDaytimeServer", answering_.HostPort() } };
    }
    // Built from the test's parameter, so each instance serves its own daytime answer.
    testsupport::DaytimeServer answering_ { "127.0.0.3", GetParam().daytimeAnswer };
};

TEST_P(BotStartOutsideAnswers, OnlyAnAddressAndADaytimeTextReachTheBot)
{
    web_.Serve(common::kIpPagePath, 200, GetParam().ipPage);
    auto form = MakeForm();
    FillExample(*form);
    form->Button1->click();
    const auto runs = WaitForBots(1);
    ASSERT_EQ(runs.size(), 1u);
    const std::string& line = runs.front().argv.at(1);
    EXPECT_EQ(SplitFields(line).values.size(), 36u);
    EXPECT_TRUE(
        SameCommandLine(WithDemoTimeMarked(line), ExampleCommandLine(GetParam().time, GetParam().ip), kTestPassword));
}

// A well-formed daytime answer, which the panel turns into "07-03-14 18:22:05".
const std::string kNist = testsupport::kNistAnswer20070314;

// Extra quoted fields in the IP page empty the address. Quoted text in the daytime answer, or a
// time in words, gives the failure text. An IPv6 address passes, a line end in the address empties
// it, and a seven-character answer, shorter than the cut, gives an empty time.
INSTANTIATE_TEST_SUITE_P(Panel, BotStartOutsideAnswers,
    ::testing::Values(OutsideAnswers { "IpPageAddsFields", "<IP>1.2.3.4\" \"x\" \"evil.example\" \"u\" \"p</IP>", kNist,
                          "07-03-14 18:22:05", "" },
        // Characters 8 to 24 of the answer are what the panel cuts.
        OutsideAnswers { "DaytimeAnswerAddsFields", std::string("<IP>") + kTestIp + "</IP>",
            "\n54173 \"x\" \"10.0.0.66\" \" 50 0 0 676.7 UTC(NIST) * \n", common::kNoInternetTime, kTestIp },
        OutsideAnswers { "Ipv6AddressAndTimeInWords", "<IP>2001:db8::7</IP>", "\n54173 Wed Mar 14 18:22:05 2007\n",
            common::kNoInternetTime, "2001:db8::7" },
        OutsideAnswers {
            "AddressWithALineEndAndAShortAnswer", std::string("<IP>") + kTestIp + "\r\n</IP>", "1234567", "", "" }),
    [](const ::testing::TestParamInfo<OutsideAnswers>& param) { return std::string(param.param.name); });

} // namespace
} // namespace botpanel::testing
