#include "replay/recorder/answers.h"

#include <cctype>

namespace reelwick {

std::optional<std::string> readAnswer(std::FILE* input)
{
    int c = std::fgetc(input);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(input);
    if (c == EOF)
        return std::nullopt;

    std::string word;
    while (c != EOF && !std::isspace(c)) {
        if (word.size() < kMaxAnswerLength)
            word.push_back(static_cast<char>(c));
        c = std::fgetc(input);
    }
    // The white space that ended the word stays for the next answer to skip.
    if (c != EOF)
        std::ungetc(c, input);
    return word;
}

} // namespace reelwick
