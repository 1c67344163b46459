#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("profile_test_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "settings.ini";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Write(const std::string& content)
    {
        std::ofstream out(file_, std::ios::binary);
        out << content;
    }
    std::string Content() const
    {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Get(std::string_view section, std::string_view key, std::size_t size = 500) const
    {
        return platform::GetPrivateProfileString(section, key, "dflt", size, file_);
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(Get("teams", "1"), "dflt");
}

TEST_F(ProfileTest, ReadsKeysByCaseInsensitiveNames)
{
    Write("top=above\r\n; comment=not a key\r\n[Teams]\r\n1=Hafenstadt SC\r\nName = spaced value  \r\n"
          "quoted=\"in quotes\"\r\n[other]\r\n1=Wrong\r\n[cr]\rk=v\rl=w\r\n[open\r\nafter=open\r\n"
          " [a]b] ; to the last\r\nlast=bracket\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        { "teams", "1", "Hafenstadt SC" }, // section name in another case
        { "TEAMS", "NAME", "spaced value" }, // key in another case, blanks dropped
        { "teams", "quoted", "in quotes" }, // enclosing quotes dropped
        { "other", "1", "Wrong" }, // same key, other section
        { "", "top", "above" }, // keys above the first section
        { "", "1", "dflt" }, // ... and only those
        { "teams", "2", "dflt" }, // missing key
        { "missing", "1", "dflt" }, // missing section
        { "teams", "; comment", "dflt" }, // a comment is no key
        { "cr", "k", "v" }, // a CR alone ends a line
        { "cr", "l", "w" },
        // As Wine reads a section line: without its "]" it is no header, and
        // the keys after it stay in the section before ...
        { "cr", "after", "open" },
        { "open", "after", "dflt" },
        // ... and the name runs to the line's last "]".
        { "a]b", "last", "bracket" },
        { "a", "last", "dflt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, CutsValueAndDefaultToTheBufferSize)
{
    Write("[teams]\n1=" + std::string(600, 'n') + "\n");
    EXPECT_EQ(Get("teams", "1").size(), 499u);
    EXPECT_EQ(Get("teams", "1", 5), "nnnn");
    EXPECT_EQ(Get("teams", "2", 3), "df");
    EXPECT_EQ(Get("teams", "1", 0), "");
}

TEST_F(ProfileTest, WriteReplacesAValueAndKeepsEveryOtherLine)
{
    Write("; teams of the game\n[teams]\n1=Old\n\n2=Two\n[other]\nx=y\n");
    ASSERT_TRUE(platform::WritePrivateProfileString("TEAMS", "1", " New value", file_));
    EXPECT_EQ(Content(), "; teams of the game\n[teams]\n1= New value\n\n2=Two\n[other]\nx=y\n");
}

TEST_F(ProfileTest, WriteAddsKeysSectionsAndFiles)
{
    struct Case {
        const char* name;
        const char* before; // null: no file
        const char* section;
        const char* after;
    };
    const Case cases[] = {
        { "new file gets CR LF", nullptr, "teams", "[teams]\r\n3=Three\r\n" },
        { "key at the end of its section", "[teams]\n1=One\n\n[b]\nk=v\n", "teams",
            "[teams]\n1=One\n3=Three\n\n[b]\nk=v\n" },
        { "new section appended", "[a]\r\nk=v\r\n", "teams", "[a]\r\nk=v\r\n[teams]\r\n3=Three\r\n" },
        { "last line without an end", "[a]\nk=v", "a", "[a]\nk=v\n3=Three\n" },
        { "keys above the first section", "[a]\nk=v\n", "", "3=Three\n[a]\nk=v\n" },
        { "lines ending in a CR alone", "[a]\rk=v\r", "a", "[a]\rk=v\r3=Three\r" },
        // The header's CR is its line end, not a CR the added LF completes.
        { "section line ending in a CR", "\n[a]\r", "a", "\n[a]\r3=Three\n" },
        { "a line without its closing bracket is no header", "[a\nk=v\n", "a", "[a\nk=v\n[a]\n3=Three\n" },
        // A CR alone and the empty line's LF would be one line end.
        { "a CR alone before an empty line", "[a]\rk=v\r\n\n[b]\r", "a", "[a]\rk=v\r\n3=Three\r\n\n[b]\r" },
    };
    for (const auto& c : cases) {
        fs::remove(file_);
        if (c.before != nullptr)
            Write(c.before);
        ASSERT_TRUE(platform::WritePrivateProfileString(c.section, "3", "Three", file_)) << c.name;
        EXPECT_EQ(Content(), c.after) << c.name;
        EXPECT_EQ(Get(c.section, "3"), "Three") << c.name;
    }
}

// Keys that build on each other: a new section and a key into it, the same
// key twice, a key above the first section, keys whose lines read as section
// headers (a key "[made]", a value that closes a key's "["), a file whose last
// line has no end.
TEST_F(ProfileTest, SeveralKeysAtOnceGiveTheBytesOfOneCallEach)
{
    const std::vector<platform::ProfileWrite> writes = {
        { "new", "a", "1" },
        { "NEW", "b", " 2" },
        { "teams", "1", "first" },
        { "teams", "1", "second" },
        { "", "top", "x" },
        { "teams", "[made]", "1" },
        { "made", "m", "in made" },
        { "teams", "2", "before made" },
        { "other", "[open", "1" },
        { "other", "[open", "]" },
        { "open=", "o", "in open" },
        { "other", "k", "changed" },
    };
    const std::string before = "; teams\r\n[teams]\r\n1=Old\r\n\r\n[other]\r\nk=v";
    Write(before);
    for (const auto& write : writes)
        ASSERT_TRUE(platform::WritePrivateProfileString(write.section, write.key, write.value, file_));
    const std::string oneByOne = Content();
    EXPECT_EQ(oneByOne,
        "; teams\r\ntop=x\r\n[teams]\r\n1=second\r\n2=before made\r\n[made]=1\r\nm=in made\r\n\r\n"
        "[other]\r\nk=changed\r\n[open=]\r\no=in open\r\n[new]\r\na=1\r\nb= 2\r\n");

    Write(before);
    EXPECT_FALSE(platform::WritePrivateProfileStrings(file_, writes));
    EXPECT_EQ(Content(), oneByOne);
}

// A line break in a section name, a key or a value would make lines of its
// own: such a write is refused, and nothing is written, not even the other
// keys of the same write.
TEST_F(ProfileTest, AWriteHoldingALineBreakIsRefusedAndWritesNothing)
{
    const std::string before = "[a]\r\nk=v\r\n";
    const platform::ProfileWrite refused[] = {
        { "a", "k", "one\r\n[b]\r\nk=two" },
        { "a", "k", "one\ntwo" },
        { "a", "k", "one\rtwo" },
        { "a", "k\nj", "v" },
        { "a]\r\n[b", "k", "v" },
    };
    for (const platform::ProfileWrite& write : refused) {
        SCOPED_TRACE(::testing::PrintToString(
            std::string(write.section) + "/" + std::string(write.key) + "=" + std::string(write.value)));
        Write(before);
        EXPECT_FALSE(platform::WritePrivateProfileString(write.section, write.key, write.value, file_));
        const platform::ProfileWrite both[] = { { "a", "new", "x" }, write };
        EXPECT_EQ(platform::WritePrivateProfileStrings(file_, both), std::errc::invalid_argument);
        EXPECT_EQ(Content(), before);

        fs::remove(file_);
        EXPECT_FALSE(platform::WritePrivateProfileString(write.section, write.key, write.value, file_));
        EXPECT_FALSE(fs::exists(file_));

        platform::Profile profile(before);
        EXPECT_FALSE(profile.Set(write.section, write.key, write.value));
        EXPECT_EQ(profile.Bytes(), before);
    }
}

// A file that is there but cannot be read gives the default and the reason,
// and is never replaced; a name that leads nowhere is a missing file, as on
// Windows.
TEST_F(ProfileTest, AFileThatCannotBeReadGivesTheDefaultAndTheReason)
{
    Write("[a]\r\nk=v\r\n");
    fs::create_directory(folder_ / "folder.ini");
    struct Case {
        const char* name;
        fs::path file;
        std::errc error; // errc{} for none
    };
    const Case cases[] = {
        { "a folder", folder_ / "folder.ini", std::errc::is_a_directory },
        { "a read error", "/proc/self/mem", std::errc::io_error },
        { "a missing file", folder_ / "missing.ini", std::errc {} },
        { "a path through a file", file_ / "x.ini", std::errc {} },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(platform::GetPrivateProfileString("a", "k", "dflt", 500, run.file), "dflt");
        std::error_code error = std::make_error_code(std::errc::interrupted);
        EXPECT_EQ(platform::GetPrivateProfileString("a", "k", "dflt", 3, run.file, error), "df");
        EXPECT_EQ(error.value(), static_cast<int>(run.error)) << error.message();
        if (run.error != std::errc {}) {
            const platform::ProfileWrite write { "a", "k", "new" };
            EXPECT_EQ(
                platform::WritePrivateProfileStrings(run.file, std::span(&write, 1)), std::make_error_code(run.error));
        }
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.ini"));
    std::error_code error;
    EXPECT_EQ(platform::GetPrivateProfileString("a", "k", "dflt", 500, file_, error), "v");
    EXPECT_FALSE(error);
}

TEST_F(ProfileTest, WriteIntoAMissingFolderFails)
{
    EXPECT_FALSE(platform::WritePrivateProfileString("a", "k", "v", folder_ / "no" / "such.ini"));
}

} // namespace
