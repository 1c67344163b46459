#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text files rewritten line by line: each line keeps the end it had, so a
// rewrite changes only the lines it means to change.
struct TextLine {
    std::string text; // without its end
    std::string end; // "\r\n", "\n", "\r" or, for a last line without one, ""
};

// Whether a CR that no LF follows ends a line (as in INI files, read the way
// Windows reads them) or is a character of the line (as in registry files).
enum class BareCr { EndsLine, InLine };

std::vector<TextLine> SplitLines(std::string_view content, BareCr bareCr);

std::string JoinLines(const std::vector<TextLine>& lines);

// The end of the first line that has one: the file's own; `fallback` for a
// file of one line without an end, or of none.
std::string FileLineEnd(const std::vector<TextLine>& lines, std::string_view fallback);

// Inserts `line` before the line at `at`; a last line without an end, which
// the new line now follows, gets the new line's end.
void InsertLine(std::vector<TextLine>& lines, std::size_t at, TextLine line);

} // namespace platform
