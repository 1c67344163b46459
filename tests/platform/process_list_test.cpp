#include "child_program.h"
#include "platform/process_list.h"
#include "tests/support/nobody/as_nobody.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

TEST(ProcessList, ListsThisProcessUnderItsExecutableName)
{
    const auto ids = platform::EnumProcessIds();
    ASSERT_TRUE(ids);
    EXPECT_NE(std::find(ids->begin(), ids->end(), ::getpid()), ids->end());
    EXPECT_EQ(platform::ProcessExecutableName(::getpid()), "platform_list_tests");
}

TEST(ProcessList, StopsAtTheRoomGiven)
{
    const auto ids = platform::EnumProcessIds(2);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2u);
}

TEST(ProcessList, ProcessThatCannotBeQueriedHasNoName)
{
    EXPECT_FALSE(platform::ProcessExecutableName(0));
    EXPECT_FALSE(platform::ProcessExecutableName(0x7FFFFFF0)) << "no such process";
    // Another user's process: this (root) process, seen by uid 65534.
    std::vector<std::string> command = testsupport::AsNobodyCommand(PLATFORM_PROBE_PATH);
    command.insert(command.end(), { "name", std::to_string(::getpid()) });
    const auto result = testsupport::RunChild(command);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "none\n");
}

} // namespace
