/*
 * CaseBlindPattern turns an extension into a glob that matches any letter case, such as ".tpl"
 * into "*.[tT][pP][lL]", leaving digits as they are; fnmatch checks which file names it lets
 * through.
 */
#include "platform/forms/open_dialog.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace {

TEST(OpenDialogTest, TheFilterTakesTheExtensionInAnyCase)
{
    const auto pattern = platform::forms::CaseBlindPattern(".tpl");
    EXPECT_EQ(pattern, "*.[tT][pP][lL]");
    struct Case {
        const char* name;
        bool shown;
    };
    for (const Case c : { Case { "league.tpl", true }, Case { "LEAGUE.TPL", true }, Case { "a.Tpl", true },
             Case { "a.tplx", false }, Case { "a.tp", false }, Case { "tpl", false } })
        EXPECT_EQ(::fnmatch(pattern.c_str(), c.name, 0) == 0, c.shown) << c.name;
    EXPECT_EQ(platform::forms::CaseBlindPattern(".f07d"), "*.[fF]07[dD]");
}

} // namespace
