/*
 * Tests the registry layer, which keeps Windows-style keys and their string values in text hive
 * files in Wine's format. A Key reads first from the suite's own hive file (HiveFile, under
 * Folder()). Where a value is absent there in any form, it falls back to the same hive in the Wine
 * prefix. Writes go only to the suite's file and leave the prefix untouched. The fixture points
 * HARBINET_REGISTRY_DIR and WINEPREFIX into a fresh temporary folder, so each test starts with no
 * hive files. The tests pin down the text format: case-insensitive names, escapes and UTF-16 units
 * beyond ASCII, values running over several lines, 32-bit redirection of machine software keys,
 * and byte-for-byte preservation of lines a write does not touch.
 */
#include "platform/registry.h"

#include "platform/concat.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::Concat;
using platform::registry::Hive;
using platform::registry::Key;

class Registry : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "harbinet-registry-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer and returns null on failure.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder_ = pattern;
        // Neither the registry folder nor the prefix folder is created here. Create must make the
        // registry folder itself, and a test that needs a prefix hive writes one.
        setenv("HARBINET_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        setenv("WINEPREFIX", (folder_ / "prefix").c_str(), 1);
    }
    void TearDown() override
    {
        // Both variables are unset so that Folder() in later tests no longer points into the
        // removed folder.
        unsetenv("HARBINET_REGISTRY_DIR");
        unsetenv("WINEPREFIX");
        fs::remove_all(folder_);
    }
    std::string HiveText(Hive hive) const
    {
        // The whole hive is read in binary mode so that line ends compare exactly. A missing file
        // gives an empty string.
        std::ifstream in(platform::registry::HiveFile(hive), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteHive(Hive hive, const std::string& text) const
    {
        fs::create_directories(folder_ / "registry");
        std::ofstream(platform::registry::HiveFile(hive), std::ios::binary) << text;
    }

    fs::path WineHiveFile(Hive hive) const
    {
        // In the prefix, machine keys live in system.reg and user keys in user.reg.
        return folder_ / "prefix" / (hive == Hive::LocalMachine ? "system.reg" : "user.reg");
    }
    void WriteWineHive(Hive hive, const std::string& text) const
    {
        fs::create_directories(folder_ / "prefix");
        std::ofstream(WineHiveFile(hive), std::ios::binary) << text;
    }
    std::string WineHiveText(Hive hive) const
    {
        std::ifstream in(WineHiveFile(hive), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

// As Wine writes a user hive: a header, the architecture, keys with the time
// of their last change after the bracket, a "#time" line, and values of
// several forms, long ones going on over several lines.
const std::string kWineUserHive = "WINE REGISTRY Version 2\n"
                                  ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
                                  "\n"
                                  "#arch=win64\n"
                                  "\n"
                                  "[Software\\\\EA SPORTS\\\\EA Sports Online] 1797273413\n"
                                  "#time=1dd8bfa1717c506\n"
                                  "@=\"\"\n"
                                  "\"count\"=dword:00000003\n"
                                  "\"email\"=\"t@example.org\"\n"
                                  "\"folder\"=str(2):\"%USERPROFILE%\\\\EA\"\n"
                                  "\"key\"=hex:1f,00\n"
                                  "\"long\"=hex(2):54,00,61,00,72,00,72,00,6f,00,77,00,20,00,61,00,74,00,20,00,\\\n"
                                  "  68,00,6f,00,6d,00,65,00,00,00\n"
                                  "\"user\"=\"Tarrow\"\n"
                                  "\"wide\"=hex(1):4d,00,fc,00,6c,00,6c,00,65,00,72,00,00,00,41,00\n"
                                  "\n"
                                  "[Software\\\\Wine\\\\Drivers] 1797273413\n"
                                  "#time=1dd8bfa1717c506\n"
                                  "\"Audio\"=\"\"\n";

TEST_F(Registry, ReadsFallThroughToTheWinePrefix)
{
    WriteWineHive(Hive::CurrentUser, kWineUserHive);
    // The path differs in case from the key in the file, so key names must match regardless of
    // case.
    const auto key = Key::Open(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(key);
    // The empty name reads the @ default value. The str(2) value comes back with its %...% text
    // unexpanded. The hex(2) value is joined across its continuation line. The dword and hex
    // values are not strings, so they give nullopt, as does a value that belongs to another key.
    const std::pair<std::string, std::optional<std::string>> values[] = {
        { "user", "Tarrow" },
        { "USER", "Tarrow" },
        { "", "" },
        { "folder", "%USERPROFILE%\\EA" },
        { "long", "Tarrow at home" },
        { "wide", "M\xc3\xbcller" },
        { "count", std::nullopt }, // not strings
        { "key", std::nullopt },
        { "Audio", std::nullopt }, // another key's
        { "missing", std::nullopt },
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(key->ReadString(name), value) << name;
    // No "Software\Wine" key is written in the prefix, but "Software\Wine\Drivers" is, and a key
    // above an existing key opens too.
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, "Software\\Wine"));
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, "Software\\Wine")) << "the machine's hive is another file";
    // A path matches only whole components, so "EA Sports" does not open the key whose last
    // component merely starts with it.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "Software\\EA SPORTS\\EA Sports"));

    // Opening with create semantics finds the key and adds nothing.
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, "Software\\EA SPORTS\\EA Sports Online"));
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, "Software\\Wine"));
    // Create found both keys in the prefix, so it wrote nothing. The suite's hive file does not
    // even exist.
    EXPECT_FALSE(fs::exists(platform::registry::HiveFile(Hive::CurrentUser)));
}

TEST_F(Registry, WritesGoToTheSuitesFileAndHideWinesValue)
{
    WriteWineHive(Hive::CurrentUser, kWineUserHive);
    const auto key = Key::Create(Hive::CurrentUser, "Software\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(key);
    // The write goes to the suite's file, and the read after it returns the new value, not the
    // prefix's.
    ASSERT_TRUE(key->WriteString("user", "Quaylet"));
    EXPECT_EQ(key->ReadString("user"), "Quaylet");
    // The suite's key now holds only the values written to it, so "email" still falls through to
    // the prefix.
    EXPECT_EQ(key->ReadString("email"), "t@example.org") << "a value the suite's key lacks";
    // "count" is a dword in the prefix, but a string written to the suite's key takes its place
    // for reads.
    ASSERT_TRUE(key->WriteString("count", "4"));
    EXPECT_EQ(key->ReadString("count"), "4");
    // The prefix hive is unchanged byte for byte, and the suite's file holds no copy of the
    // prefix's old "user" string.
    EXPECT_EQ(WineHiveText(Hive::CurrentUser), kWineUserHive);
    EXPECT_EQ(HiveText(Hive::CurrentUser).find("Tarrow"), std::string::npos);
}

TEST_F(Registry, AValueTheSuitesKeyHoldsInAnotherFormIsNotLookedForInWine)
{
    WriteWineHive(Hive::CurrentUser, kWineUserHive);
    WriteHive(Hive::CurrentUser,
        "WINE REGISTRY Version 2\n\n[Software\\\\EA SPORTS\\\\EA Sports Online]\n\"user\"=dword:00000001\n");
    // The suite's key holds "user" as a dword. Having the value in any form hides the prefix's
    // string, so the read gives nullopt rather than falling through.
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\EA SPORTS\\EA Sports Online")->ReadString("user"), std::nullopt);
}

// The suite's programs are 32-bit Windows programs: in a 64-bit prefix they
// see the machine's software keys below Wow6432Node, where the game's
// installer wrote; in a 32-bit prefix those keys stand in place.
TEST_F(Registry, MachineSoftwareKeysAsA32BitProgramSeesThem)
{
    // The machine hive holds a plain software key, its copy below Wow6432Node with another Install
    // Dir, and a System key below Wow6432Node.
    WriteWineHive(Hive::LocalMachine,
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
        "[Software\\\\EA SPORTS\\\\FIFA 07] 1797273413\n"
        "\"Install Dir\"=\"C:\\\\64-bit view\\\\\"\n"
        "\"Language\"=\"English\"\n"
        "\n"
        "[Software\\\\Wow6432Node\\\\EA SPORTS\\\\FIFA 07] 1797273413\n"
        "#time=1dd8bfa1717c506\n"
        "\"Install Dir\"=\"C:\\\\Program Files (x86)\\\\EA SPORTS\\\\FIFA 07\\\\\"\n"
        "\n"
        "[System\\\\Wow6432Node\\\\Other] 1797273413\n"
        "\"Value\"=\"wrong\"\n");
    const auto key = Key::Open(Hive::LocalMachine, "SOFTWARE\\EA SPORTS\\FIFA 07");
    ASSERT_TRUE(key);
    // Install Dir is read from the copy below Wow6432Node, not from the plain key.
    EXPECT_EQ(key->ReadString("Install Dir"), "C:\\Program Files (x86)\\EA SPORTS\\FIFA 07\\");
    // The Wow6432Node copy lacks "Language", yet the read still finds the plain key's value.
    EXPECT_EQ(key->ReadString("Language"), "English");
    // A System path is not redirected, so the key below System\Wow6432Node does not open as
    // System\Other.
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, "System\\Other")) << "only the software keys are redirected";

    WriteWineHive(Hive::CurrentUser,
        "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\Ostrevane] 1797273413\n\"a\"=\"b\"\n");
    // The user hive is not redirected, so a key present only below Wow6432Node there stays hidden.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "Software\\Ostrevane")) << "the user's software keys are shared";
}

TEST_F(Registry, ReplacingAValueOfSeveralLinesReplacesAllOfThem)
{
    // Wine's text is used here as the suite's own hive, so the write edits this file.
    WriteHive(Hive::CurrentUser, kWineUserHive);
    const auto key = Key::Open(Hive::CurrentUser, "Software\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(key);
    // "long" is a hex(2) value that runs over two lines through a trailing backslash. Both lines
    // must go.
    ASSERT_TRUE(key->WriteString("long", "short"));
    EXPECT_EQ(key->ReadString("long"), "short");
    EXPECT_EQ(key->ReadString("user"), "Tarrow");
    std::string expected = kWineUserHive;
    const std::size_t from = expected.find("\"long\"=");
    // The expected text replaces everything from the "long" line up to the "user" line with one
    // new line.
    expected.replace(from, expected.find("\"user\"") - from, "\"long\"=\"short\"\n");
    EXPECT_EQ(HiveText(Hive::CurrentUser), expected);
}

TEST_F(Registry, FolderFollowsTheEnvironment)
{
    // The folder comes from HARBINET_REGISTRY_DIR. Each hive is a file in it with the same name as
    // in a Wine prefix.
    EXPECT_EQ(platform::registry::Folder(), folder_ / "registry");
    EXPECT_EQ(platform::registry::HiveFile(Hive::CurrentUser), folder_ / "registry" / "user.reg");
    EXPECT_EQ(platform::registry::HiveFile(Hive::LocalMachine), folder_ / "registry" / "system.reg");
    unsetenv("HARBINET_REGISTRY_DIR");
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // Without that variable, the folder is a fixed subfolder path below XDG_CONFIG_HOME.
    EXPECT_EQ(platform::registry::Folder(), folder_ / "harbinet07" / "registry");
}

TEST_F(Registry, CreateAddsAnEmptyKeyInWineLayout)
{
    // Neither hive file exists yet, so Open fails before Create.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online"));
    const auto key = Key::Create(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->ReadString("user"));
    // Create writes Wine's header with an empty root before the user part, then the key in the
    // case it was given, with backslashes doubled and no time stamp.
    EXPECT_EQ(HiveText(Hive::CurrentUser),
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
        "[SOFTWARE\\\\EA SPORTS\\\\EA Sports Online]\n");
    // The keys above exist too, and another case names the same key.
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, "software\\ea sports"));
    EXPECT_TRUE(Key::Open(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA SPORTS ONLINE"));
    // "SOFTWARE\EA" is only a prefix of the component "EA SPORTS", so it names no key.
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "SOFTWARE\\EA"));
    // The key exists only in the user hive.
    EXPECT_FALSE(Key::Open(Hive::LocalMachine, "SOFTWARE\\EA SPORTS"));
    // A second create changes nothing.
    const std::string before = HiveText(Hive::CurrentUser);
    // The path differs only in case, so it names the existing key and the file stays the same.
    ASSERT_TRUE(Key::Create(Hive::CurrentUser, "Software\\EA Sports\\EA Sports Online"));
    EXPECT_EQ(HiveText(Hive::CurrentUser), before);
}

TEST_F(Registry, StringsRoundTripWithEscapes)
{
    // There are no hive files, so Create must start the machine hive itself.
    const auto key = Key::Create(Hive::LocalMachine, "SOFTWARE\\EA SPORTS\\FIFA 07");
    ASSERT_TRUE(key);
    // The values cover backslashes, quotes, the default name "", an empty string, line-end and tab
    // characters, an embedded NUL, a character beyond ASCII and bytes that are not UTF-8. Each
    // must read back unchanged.
    const std::pair<std::string, std::string> values[] = {
        { "Install Dir", "C:\\Program Files\\EA SPORTS\\FIFA 07\\" },
        { "quote", "say \"hi\"" },
        { "", "default value" },
        { "empty", "" },
        { "lines", "a\nb\tc\rd" },
        { "controls",
            std::string("a\0"
                        "1\x01\x1b",
                5) },
        { "umlaut", "M\xc3\xbcller" },
        { "not UTF-8", "\xff\xfe\xed\xa0\xbd" },
    };
    for (const auto& [name, value] : values)
        ASSERT_TRUE(key->WriteString(name, value));
    for (const auto& [name, value] : values)
        EXPECT_EQ(Key::Open(Hive::LocalMachine, "software\\ea sports\\fifa 07")->ReadString(name), value) << name;
    EXPECT_EQ(key->ReadString("INSTALL DIR"), values[0].second);
    const std::string text = HiveText(Hive::LocalMachine);
    // In the file, each backslash of the value is doubled.
    EXPECT_NE(text.find("\"Install Dir\"=\"C:\\\\Program Files\\\\EA SPORTS\\\\FIFA 07\\\\\"\n"), std::string::npos)
        << text;
    // The value with the empty name is written with Wine's @ form.
    EXPECT_NE(text.find("@=\"default value\"\n"), std::string::npos) << text;
    // Replacing a value keeps one line for it.
    ASSERT_TRUE(key->WriteString("install dir", "D:\\Games"));
    EXPECT_EQ(key->ReadString("Install Dir"), "D:\\Games");
    EXPECT_EQ(HiveText(Hive::LocalMachine).find("C:\\\\Program"), std::string::npos);
}

TEST_F(Registry, ReadsAndKeepsAFileThatWineWrote)
{
    // The file has Wine's header, win32 arch, time stamps after the key brackets and a #time line.
    // None of these may be rewritten.
    const std::string wine = "WINE REGISTRY Version 2\n"
                             ";; All keys relative to \\\\User\\\\S-1-5-21-1-2-3-1000\n"
                             "\n"
                             "#arch=win32\n"
                             "\n"
                             "[Software\\\\EA SPORTS\\\\EA Sports Online] 1176594703\n"
                             "#time=1c77f2a5e4c9f30\n"
                             "\"count\"=dword:00000003\n"
                             "\"user\"=\"Tarrow\"\n"
                             "\n"
                             "[Software\\\\Wine] 1176594703\n"
                             "\"Version\"=\"win2k\"\n";
    WriteHive(Hive::CurrentUser, wine);
    const auto key = Key::Open(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("user"), "Tarrow");
    // A dword is not a string, and "Version" belongs to another key, so both reads fail.
    EXPECT_FALSE(key->ReadString("count")); // not a string
    EXPECT_FALSE(key->ReadString("Version")); // another key's value

    ASSERT_TRUE(key->WriteString("email", "t@example.org"));
    std::string expected = wine;
    // The new value goes at the end of its key's lines, before the blank line that separates it
    // from the next key. Every other byte stays as it was.
    expected.insert(expected.find("\n\n[Software\\\\Wine]") + 1, "\"email\"=\"t@example.org\"\n");
    EXPECT_EQ(HiveText(Hive::CurrentUser), expected);
    EXPECT_EQ(Key::Open(Hive::CurrentUser, "Software\\Wine")->ReadString("version"), "win2k");
}

// Wine writes a character beyond ASCII as a \x escape of each UTF-16 unit,
// so one beyond U+FFFF comes as a surrogate pair, in escapes and in hex data
// alike; a surrogate without its partner reads as U+FFFD.
TEST_F(Registry, ReadsWineEscapes)
{
    // These are expected UTF-8 results for the table below.
    const std::string smile = "\xf0\x9f\x98\x80"; // U+1F600
    const std::string replacement = "\xef\xbf\xbd"; // U+FFFD
    // Each pair holds a value as it appears in the file and the UTF-8 text it must read as. Octal
    // escapes take at most three digits, so \0011 gives byte 1 followed by "1".
    const std::pair<std::string, std::string> values[] = {
        { "\"M\\xfcller \\x20ac\\x00e9t\"", "M\xc3\xbcller \xe2\x82\xac\xc3\xa9t" },
        { "\"a\\1b\\0011\"",
            std::string("a\x01"
                        "b\x01"
                        "1") },
        { "\"\\a\\b\\v\\f\\e\"", "\a\b\v\f\x1b" },
        // As Wine 8 wrote it for "a", U+1F600, "b", U+1F600, "f", U+00E9, "z".
        { "\"a\\xd83d\\xde00b\\xd83d\\xde00f\\xe9z\"", Concat({ "a", smile, "b", smile, "f\xc3\xa9z" }) },
        { "str(2):\"\\xd83d\\xde00\"", smile },
        { "hex(2):3d,d8,00,de,00,00", smile },
        { "hex(1):61,00,3d,d8,\\\n  00,de,62,00,00,00", Concat({ "a", smile, "b" }) },
        { Concat({ "\"r", smile, "\"" }), Concat({ "r", smile }) }, // as typed into the file, which Wine reads too
        { "\"a\\xd83d\"", Concat({ "a", replacement }) },
        { "\"\\xd83dx\"", Concat({ replacement, "x" }) },
        { "\"\\xd83d\\xd83d\\xde00\"", Concat({ replacement, smile }) },
        { "\"\\xde00a\\xde00\\xd83d\"", Concat({ replacement, "a", replacement, replacement }) },
        { "hex(2):3d,d8,41,00,00,de,00,00", Concat({ replacement, "A", replacement }) },
        { "hex(2):3d,d8", replacement },
    };
    // The hive gets one line per table entry, named v0, v1 and so on, all in one key.
    std::string hive = "WINE REGISTRY Version 2\n\n[Software\\\\Test]\n";
    for (std::size_t i = 0; i < std::size(values); ++i)
        hive += Concat({ "\"v", std::to_string(i), "\"=", values[i].first, "\n" });
    WriteHive(Hive::CurrentUser, hive);
    const auto key = Key::Open(Hive::CurrentUser, "Software\\Test");
    ASSERT_TRUE(key);
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(key->ReadString(Concat({ "v", std::to_string(i) })), values[i].second) << values[i].first;
}

// What the writer makes of characters beyond ASCII is what Wine 8 wrote for
// the same texts: one escape per UTF-16 unit, four digits where a hex digit
// follows.
TEST_F(Registry, WritesCharactersBeyondAsciiAsWineDoes)
{
    // Each write below replaces the same value "v", and the file is checked for the escaped form.
    const auto key = Key::Create(Hive::CurrentUser, "Software\\Test");
    ASSERT_TRUE(key);
    // The second pair shows the width rule. Before "a", a hex digit, the escape is padded to four
    // digits so the reader does not absorb the "a". Before "g", the short form suffices.
    const std::pair<std::string, std::string> values[] = {
        { "a\xf0\x9f\x98\x80"
          "b\xf0\x9f\x98\x80"
          "f\xc3\xa9z",
            "a\\xd83d\\xde00b\\xd83d\\xde00f\\xe9z" },
        { "\xc3\xa9"
          "a\xc3\xa9g",
            "\\x00e9a\\xe9g" },
    };
    for (const auto& [value, written] : values) {
        ASSERT_TRUE(key->WriteString("v", value));
        EXPECT_EQ(key->ReadString("v"), value);
        const std::string text = HiveText(Hive::CurrentUser);
        EXPECT_NE(text.find(Concat({ "\n\"v\"=\"", written, "\"\n" })), std::string::npos) << text;
    }
    // A value name beyond ASCII is escaped the same way as data, one escape per UTF-16 unit.
    ASSERT_TRUE(key->WriteString("\xf0\x9f\x98\x80", "name"));
    EXPECT_EQ(key->ReadString("\xf0\x9f\x98\x80"), "name");
    EXPECT_NE(HiveText(Hive::CurrentUser).find("\n\"\\xd83d\\xde00\"=\"name\"\n"), std::string::npos);
}

// Writing one value leaves every other byte of the file as it was: a value
// whose data still goes on where its key ends does not take the new value
// in, and each line keeps its own line end.
TEST_F(Registry, WritesKeepEveryOtherLineByteForByte)
{
    struct Case {
        const char* name;
        // "a" is present in every case, so reading it back checks that the write did not disturb
        // it.
        std::string before; // holds "a", which reads as "A"
        const char* value; // the value set to "2"
        std::string after;
    };
    const std::string head = "WINE REGISTRY Version 2\n\n[Software\\\\Test]\n";
    const std::string crlfHead = "WINE REGISTRY Version 2\r\n\r\n[Software\\\\Test]\r\n";
    // While "a" continues with a trailing backslash, a line appended after it would be read as
    // part of its data. So "b" goes right after the key header instead, and the rest is kept.
    const Case cases[] = {
        { "data going on into the end of the file", Concat({ head, "\"a\"=hex(2):41,00,\\\n" }), "b",
            Concat({ head, "\"b\"=\"2\"\n\"a\"=hex(2):41,00,\\\n" }) },
        { "data going on into the next key", Concat({ head, "\"a\"=hex(2):41,00,\\\n[Software\\\\Other]\n" }), "b",
            Concat({ head, "\"b\"=\"2\"\n\"a\"=hex(2):41,00,\\\n[Software\\\\Other]\n" }) },
        { "data going on over a blank line", Concat({ head, "\"a\"=hex(2):41,00,\\\n\n[Software\\\\Other]\n" }), "b",
            Concat({ head, "\"b\"=\"2\"\n\"a\"=hex(2):41,00,\\\n\n[Software\\\\Other]\n" }) },
        { "CR LF lines", Concat({ crlfHead, "\"a\"=\"A\"\r\n\r\n[Software\\\\Other]\r\n" }), "b",
            Concat({ crlfHead, "\"a\"=\"A\"\r\n\"b\"=\"2\"\r\n\r\n[Software\\\\Other]\r\n" }) },
        { "a value of several CR LF lines replaced",
            Concat({ crlfHead, "\"b\"=hex(2):41,00,\\\r\n  42,00\r\n\"a\"=\"A\"\r\n" }), "b",
            Concat({ crlfHead, "\"b\"=\"2\"\r\n\"a\"=\"A\"\r\n" }) },
        { "a line ending in two CRs", Concat({ head, "\"a\"=\"A\"\r\r\n" }), "b",
            Concat({ head, "\"a\"=\"A\"\r\r\n\"b\"=\"2\"\n" }) },
        { "last line without an end", Concat({ head, "\"a\"=\"A\"" }), "b",
            Concat({ head, "\"a\"=\"A\"\n\"b\"=\"2\"\n" }) },
        // The added line end must not turn the CR into part of one.
        { "last line ending in a CR alone", Concat({ head, "\"a\"=\"A\"\r" }), "b",
            Concat({ head, "\"a\"=\"A\"\r\r\n\"b\"=\"2\"\n" }) },
    };
    // Each case writes its own hive, sets the value, then compares the whole file and reads both
    // values back.
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        WriteHive(Hive::CurrentUser, run.before);
        const auto key = Key::Open(Hive::CurrentUser, "Software\\Test");
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteString(run.value, "2"));
        EXPECT_EQ(HiveText(Hive::CurrentUser), run.after);
        EXPECT_EQ(key->ReadString(run.value), "2");
        EXPECT_EQ(key->ReadString("a"), "A");
    }
}

TEST_F(Registry, UnwritableHiveFolderGivesNoKey)
{
    // A plain file where the folder should be: nothing can be created below it.
    std::ofstream(folder_ / "registry") << "not a folder";
    // A plain file stands where the registry folder should be, so Create cannot make the folder
    // and Open finds no hive.
    EXPECT_FALSE(Key::Create(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "SOFTWARE"));
}

// A hive that is there but cannot be read is not an empty hive: writing
// must not replace it and lose every key it holds. A socket stands for any
// such file, since root reads a file whatever its permissions.
TEST_F(Registry, HiveThatCannotBeReadIsNotReplaced)
{
    fs::create_directories(folder_ / "registry");
    const std::string hive = platform::registry::HiveFile(Hive::CurrentUser).string();
    // The socket is bound at the hive's path, so that path holds a file that exists but cannot be
    // read as text.
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, which is why the copy below takes size
    // + 1 bytes.
    ASSERT_LT(hive.size(), sizeof where.sun_path);
    std::memcpy(where.sun_path, hive.c_str(), hive.size() + 1);
    // SOCK_CLOEXEC keeps the descriptor out of any program the code under test might start.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketFd, 0);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);

    // Create and Open both fail rather than treating the unreadable hive as empty.
    EXPECT_FALSE(Key::Create(Hive::CurrentUser, "SOFTWARE\\EA SPORTS\\EA Sports Online"));
    EXPECT_FALSE(Key::Open(Hive::CurrentUser, "SOFTWARE"));
    // The socket is still there, so no write replaced it.
    EXPECT_TRUE(fs::is_socket(hive));
    ::close(socketFd);
}

} // namespace
