// The panel's tables and texts without a window.
#include "botpanel/bot_command_line.h"
#include "botpanel/dll_copy.h"
#include "botpanel/ini_text.h"
#include "botpanel/irc_colors.h"
#include "botpanel/kept_values.h"
#include "botpanel/panel_settings.h"

#include "tests/support/files/scratch_folder.h"
#include "tests/support/files/small_disk.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace botpanel {
namespace {

// Turns six box positions into colour values through ColorOfPosition, keeping their order for
// Update.
std::array<std::int32_t, 6> Colours(std::array<int, 6> positions)
{
    std::array<std::int32_t, 6> colours {};
    for (std::size_t i = 0; i < 6; ++i)
        colours[i] = ColorOfPosition(positions[i]);
    return colours;
}

TEST(IrcColors, DecimalTextsAreTheColourValues)
{
    for (const IrcColor& color : IrcColorTable())
        EXPECT_EQ(std::to_string(ColorValue(color)), color.decimalText) << color.text;
    // Spot checks of two table entries besides the text check on every entry.
    EXPECT_EQ(IrcColorTable()[2].blue, 160);
    EXPECT_EQ(IrcColorTable()[12].blue, 255);
}

TEST(IrcColors, CodeStepGivesPairsByColourValue)
{
    struct Case {
        std::array<int, 6> positions;
        const char* general;
        const char* host;
        const char* client;
    };
    // Positions pair up in order: boxes 0 and 1 give the general pair, 2 and 3 the host pair, 4
    // and 5 the client pair. Each code is two digits, so {12,2,…} gives "12,02".
    const Case cases[] = {
        { { 0, 3, 0, 2, 2, 0 }, "00,03", "00,02", "02,00" },
        { { 12, 2, 10, 13, 15, 1 }, "12,02", "10,13", "15,01" },
    };
    for (const Case& c : cases) {
        IrcColorCodes codes;
        codes.Update(Colours(c.positions));
        EXPECT_EQ(codes.GeneralPair(), c.general);
        EXPECT_EQ(codes.HostPair(), c.host);
        EXPECT_EQ(codes.ClientPair(), c.client);
    }
}

TEST(IrcColors, BoxWithoutSelectionKeepsItsLastCode)
{
    IrcColorCodes codes;
    // Position -1 stands for an unselected box: the first update leaves the second code empty,
    // giving "01,".
    codes.Update(Colours({ 1, -1, 0, 0, 0, 0 }));
    EXPECT_EQ(codes.GeneralPair(), "01,");
    codes.Update(Colours({ 1, 3, 0, 0, 0, 0 }));
    EXPECT_EQ(codes.GeneralPair(), "01,03");
    // With both boxes unselected, the codes from the previous update stay.
    codes.Update(Colours({ -1, -1, 0, 0, 0, 0 }));
    EXPECT_EQ(codes.GeneralPair(), "01,03");
    EXPECT_EQ(ColorOfPosition(-1), -16777216);
}

TEST(IniText, NumbersReadLikeStrtodAndTruncateTowardZero)
{
    // Leading spaces, signs, fractions and exponents are read, trailing junk is ignored, and the
    // result is cut toward zero, so "-7.9" gives -7 and ".5" gives 0. Hex, nan and the infinities
    // give 0; a dangling "e" stops the read at "1"; out-of-range values clamp to INT_MIN or
    // INT_MAX.
    const std::pair<const char*, int> cases[] = {
        { "7.9", 7 },
        { "-7.9", -7 },
        { "  3", 3 },
        { "2abc", 2 },
        { "abc", 0 },
        { "", 0 },
        { "1e1", 10 },
        { "0x0F", 0 },
        { " -0X1p3", 0 },
        { "nan", 0 },
        { "inf", 0 },
        { "-infinity", 0 },
        { "1e", 1 },
        { "+2.5e+1x", 25 },
        { "-", 0 },
        { ".5", 0 },
        { "-0.9", 0 },
        { "99", 99 },
        { "1e20", INT_MAX },
        { "-1e20", INT_MIN },
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ReadNumber(text), number) << text;
}

TEST(IniText, WindowsCodePageTextBecomesUtf8)
{
    // Text that is not valid UTF-8 is read as Windows-1252, while valid UTF-8 passes unchanged.
    EXPECT_EQ(AsUtf8("J\xF6rg \x80"), "J\u00F6rg \u20AC");
    EXPECT_EQ(AsUtf8("J\u00F6rg"), "J\u00F6rg");
    // Characters outside the code page become '?', and single-byte text passes unchanged.
    EXPECT_EQ(ToWindows1252("J\u00F6rg \u20AC \u4E00 x"), "J\xF6rg \x80 ? x");
    EXPECT_EQ(ToWindows1252("J\xF6rg"), "J\xF6rg");
    // The cut counts characters, not bytes: three two-byte letters cut to 2 keep 4 bytes, and
    // shorter text stays whole.
    EXPECT_EQ(CutToCharacters("\u00E4\u00F6\u00FC", 2), "\u00E4\u00F6");
    EXPECT_EQ(CutToCharacters("ab", 5), "ab");
}

TEST(BotCommandLineParts, DemoNameReplacesForbiddenCharactersButQuestionMark)
{
    // Characters forbidden in file names become '_' except '?', and the parts are joined as
    // first_vs_second_time with the extension.
    EXPECT_EQ(DemoFileName("A/B", "C:D", "t"), "A_B_vs_C_D_t.f06d");
    EXPECT_EQ(DemoFileName("a\\b*c\"d<e>f|g?", "", ""), "a_b_c_d_e_f_g?_vs__.f06d");
    // Dashes and colons become dots and the space becomes '_'.
    EXPECT_EQ(DemoTimePart("2007-03-14 18:22:05"), "2007.03.14_18.22.05");
}

TEST(BotCommandLineParts, LeagueTemplateByCaseSensitiveChannelText)
{
    // Matching is case-sensitive and need not cover the whole text, as "xeasx" shows; empty text
    // matches nothing.
    const std::pair<const char*, bool> cases[] = {
        { "#vrel.live", true },
        { "#feast", true },
        { "xeasx", true },
        { "#VREL.LIVE", false },
        { "#FEAST", false },
        { "#league", false },
        { "", false },
    };
    for (const auto& [channel, league] : cases)
        EXPECT_EQ(LeagueTemplateFor(channel).has_value(), league) << channel;
    EXPECT_EQ(LeagueTemplateFor("#feast"), "Vennick(VREL-german).tpl");
}

TEST(BotCommandLineParts, NicknameTestSeesRefusedCharactersInEitherEncoding)
{
    // Space, $, @, ! and * are refused. The listed lowercase umlauts and sharp s are refused in
    // both UTF-8 and single-byte form. The uppercase umlaut, the CJK character and the empty nick
    // pass.
    const std::pair<std::string, bool> cases[] = {
        { "Robo07", false },
        { "Ro bo", true },
        { "R$", true },
        { "R@", true },
        { "R!", true },
        { "R*", true },
        { "J\u00F6rg", true },
        { "J\xF6rg", true },
        { "M\u00E4x", true },
        { "M\xE4x", true },
        { "\u00FC", true },
        { "\xFC", true },
        { "Gro\u00DF", true },
        { "Gro\xDF", true },
        { "\u00D6zil", false },
        { "\u4E00", false },
        { "", false },
    };
    for (const auto& [nick, refused] : cases)
        EXPECT_EQ(IsErroneousNickname(nick), refused) << nick;
}

TEST(BotCommandLineParts, WarningsAndFlags)
{
    // The value is the index of the first set warning, or empty when none is set.
    EXPECT_EQ(WarningsValue({ true, false, false }), "0");
    EXPECT_EQ(WarningsValue({ false, true, false }), "1");
    EXPECT_EQ(WarningsValue({ false, false, true }), "2");
    EXPECT_EQ(WarningsValue({ false, false, false }), "");
    BotStartFields fields;
    // With every box unchecked, flags 1 and 8 read "0" but flag 2 reads "1".
    fields.checked = {};
    EXPECT_EQ(Flag(fields, 1), "0");
    EXPECT_EQ(Flag(fields, 8), "0");
    EXPECT_EQ(Flag(fields, 2), "1");
}

TEST(KeptValues, BannerLineLayout)
{
    // Each argument fills a fixed slot, and the first one appears twice.
    EXPECT_EQ(IrcBannerText("P", "#c", "W"),
        "\x02\x03"
        "1,0::: P :: Vennick (Version 1.70) by Tarrow :: Channel #Vennick #c :: W :: P :::\x0F");
}

class DllCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named by process id and test name, so parallel runs and separate tests
        // never share it; it is removed before and after.
        root_ = std::filesystem::temp_directory_path()
            / ("botpanel-dll-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        program_ = root_ / "Vennick";
        system_ = root_ / "windows" / "system32";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(system_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static void Write(const std::filesystem::path& file, const std::string& content)
    {
        // The temporary stream is flushed and closed when the statement ends.
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root_;
    std::filesystem::path program_;
    std::filesystem::path system_;
};

TEST_F(DllCopy, CopiesOnlyWhenNoLibraryIsThere)
{
    // With no source library, nothing is copied and false is returned.
    EXPECT_FALSE(CopyDatabaseLibrary(program_, system_));
    EXPECT_FALSE(std::filesystem::exists(system_ / "libmysql.dll"));

    Write(program_ / "vennick.dll", "library");
    EXPECT_TRUE(CopyDatabaseLibrary(program_, system_));
    EXPECT_EQ(Read(system_ / "libmysql.dll"), "library");

    Write(program_ / "vennick.dll", "newer library");
    // A library already in the target is kept even when the source changes; false means no copy
    // was made.
    EXPECT_FALSE(CopyDatabaseLibrary(program_, system_));
    EXPECT_EQ(Read(system_ / "libmysql.dll"), "library");
}

// A copy cut short by a full system folder leaves no file, so the next start,
// with room again, puts the whole library in place.
TEST_F(DllCopy, AFullDiskLeavesNoCutLibraryBehind)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the small disk";
    const std::string library(20000, 'L');
    Write(program_ / "vennick.dll", library);
    // A 64 KiB disk, once filled, cannot take the 20000-byte library, so the copy must fail
    // partway.
    testsupport::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.ready());
    disk.Fill();
    EXPECT_FALSE(CopyDatabaseLibrary(program_, disk.Path()));
    // The failed copy leaves no partial file behind.
    EXPECT_EQ(disk.Names(), std::vector<std::string> {});

    disk.Free();
    EXPECT_TRUE(CopyDatabaseLibrary(program_, disk.Path()));
    EXPECT_EQ(Read(disk.Path("libmysql.dll")), library);
}

// The panel's fields hold no line break; should a text still hold one, the
// settings file is kept as it is rather than given keys of the text's lines.
TEST(PanelSettings, ATextHoldingALineBreakSavesNothing)
{
    testsupport::ScratchFolder folder;
    // Two CRLF lines that every case must leave byte for byte.
    const std::string stored = "[config]\r\n20=#league\r\n";
    struct Case {
        const char* name;
        void (*change)(SettingsToSave&);
    };
    const Case cases[] = {
        { "a history's text", [](SettingsToSave& save) { save.histories[1].text = "#league\r\n24=#injected"; } },
        { "a history's entry",
            [](SettingsToSave& save) {
                save.histories[1].entries = { "#a", "#b\n[colors]" };
            } },
        { "the template name", [](SettingsToSave& save) { save.templateName = "Liga\r[colors]\r1=1"; } },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        folder.Write("Vennick.ini", stored);
        SettingsToSave save;
        // Each case starts from a valid history, and then one change puts a line break into a
        // field.
        save.histories[1] = { "#league", { "#league" } };
        run.change(save);
        // The write is refused with invalid_argument before the stored file is touched.
        EXPECT_EQ(WriteSettingsFile(folder.path() / "Vennick.ini", save), std::errc::invalid_argument);
        EXPECT_EQ(folder.Read("Vennick.ini"), stored);
    }
}

} // namespace
} // namespace botpanel
