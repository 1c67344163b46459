/*
 * Checks how a date and time become an archive name: SystemTimeText formats a std::tm in the date
 * and time forms of the locale set through LC_ALL, and ArchiveName turns such a text into a file
 * name ending in .lps.
 */
#include "patcher/archive_name.h"

#include "tests/support/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::LocalTm;

TEST(ArchiveName, FromTheUsersDateAndTimeForms)
{
    struct Case {
        const char* locale;
        std::tm when;
        const char* systemTime;
        const char* archive;
    };
    // At exactly midnight the de_DE text holds the date alone, so the name has no time part; one
    // second later both appear.
    const Case cases[] = {
        { "de_DE.UTF-8", LocalTm(2007, 4, 15, 1, 51, 43), "15.04.2007 01:51:43", "15.04.2007_01.51.43.lps" },
        { "de_DE.UTF-8", LocalTm(2007, 4, 15, 0, 0, 0), "15.04.2007", "15.04.2007.lps" },
        { "de_DE.UTF-8", LocalTm(2007, 4, 15, 0, 0, 1), "15.04.2007 00:00:01", "15.04.2007_00.00.01.lps" },
        { "en_US.UTF-8", LocalTm(2007, 4, 15, 13, 51, 43), "04/15/2007 01:51:43 PM", "04.15.2007_01.51.43_PM.lps" },
        { "C", LocalTm(2007, 4, 15, 1, 51, 43), "04/15/07 01:51:43", "04.15.07_01.51.43.lps" },
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        const std::string text = patcher::SystemTimeText(c.when);
        EXPECT_EQ(text, c.systemTime) << c.locale;
        EXPECT_EQ(patcher::ArchiveName(text), c.archive) << c.locale;
    }
    // Clears the locale so that later tests do not run under the last case's.
    unsetenv("LC_ALL");
}

TEST(ArchiveName, EveryCharacterThatCannotStandInAFileNameIsReplaced)
{
    // Spaces become underscores, while slashes, colons, dashes, backslashes, < | > ? * " and
    // control characters such as tab and 0x7f become dots, before .lps is added.
    const std::pair<const char*, const char*> cases[] = {
        { "2007-04-15 01:51:43", "2007.04.15_01.51.43.lps" },
        { "15.04.2007 01:51:43", "15.04.2007_01.51.43.lps" },
        { "2007/04/15 1:51:43", "2007.04.15_1.51.43.lps" },
        { "15\\04\\2007 <01|51>?*\"", "15.04.2007_.01.51.....lps" },
        { "a\tb\x7f", "a.b..lps" },
        { "15. April 2007 01:51", "15._April_2007_01.51.lps" },
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(patcher::ArchiveName(text), name) << text;
}

} // namespace
