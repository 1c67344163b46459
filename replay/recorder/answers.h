#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace reelwick {

// Longest answer kept; the rest of a longer word is dropped.
inline constexpr std::size_t kMaxAnswerLength = 99;

// The next word of the input: white space before it skipped, the word ending
// at the next white space, cut to kMaxAnswerLength characters. So a line with
// two words answers two prompts. None when the input ends before a word.
std::optional<std::string> readAnswer(std::FILE* input);

} // namespace reelwick
