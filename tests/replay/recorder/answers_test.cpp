/*
 * Feeds text to reelwick::readAnswer through an in-memory stream and collects one result per
 * prompt. Words are split on any white space, across lines or within one. A word over 99
 * characters keeps its first 99, and the rest of it never becomes an answer. Once the input runs
 * out, each further prompt gets no answer, shown here as "<end>".
 */
#include "replay/recorder/answers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AnswersOf(std::string input, int prompts)
{
    // fmemopen works over the copy held in input, which lives until the stream is closed below.
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    std::vector<std::string> answers;
    for (int i = 0; i < prompts; ++i) {
        const auto answer = reelwick::readAnswer(in);
        answers.push_back(answer ? *answer : "<end>");
    }
    std::fclose(in);
    return answers;
}

TEST(RecorderAnswersTest, WordsFromTheConsoleInput)
{
    // The 21 'b's must be dropped, so the next answer is "c".
    const std::string word120 = std::string(99, 'a') + std::string(21, 'b');
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases = {
        { "one per line", "match\nHost\nClient\n", { "match", "Host", "Client" } },
        { "two on one line", "match Host\nClient\n", { "match", "Host", "Client" } },
        { "white space around", "  \t\n match \r\n\tHost   Client", { "match", "Host", "Client" } },
        { "long word cut, rest dropped", "f " + word120 + " c\n", { "f", std::string(99, 'a'), "c" } },
        { "exactly 99", std::string(99, 'z') + " h c", { std::string(99, 'z'), "h", "c" } },
        { "input ends early", "match Host", { "match", "Host", "<end>" } },
        { "only blanks", " \n \n", { "<end>", "<end>", "<end>" } },
        { "empty", "", { "<end>", "<end>", "<end>" } },
    };
    // Three prompts each time, matching the file, host and client questions.
    for (const Case& c : cases) {
        EXPECT_EQ(AnswersOf(c.input, 3), c.answers) << c.name;
    }
}

} // namespace
