#pragma once

#include <algorithm>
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

// Where one line of a text lies: its text from `begin` to `textEnd`, its end
// from there to `next`, where the following line begins.
struct LineSpan {
    std::size_t begin;
    std::size_t textEnd;
    std::size_t next;
};

// The line that starts at `begin`, which lies inside the text. Inline: a
// file of a million short lines calls it a million times.
inline LineSpan LineAt(std::string_view content, std::size_t begin, BareCr bareCr)
{
    // A plain scan: a search for any of two characters looks each one up in
    // the set, which is several times slower on a long line.
    std::size_t end = begin;
    if (bareCr == BareCr::EndsLine) {
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
    } else {
        end = std::min(content.find('\n', begin), content.size());
    }
    if (end == content.size())
        return { begin, end, end };
    std::size_t textEnd = end;
    std::size_t next = end + 1;
    if (content[end] == '\r' && next < content.size() && content[next] == '\n')
        ++next; // CR LF
    else if (content[end] == '\n' && end > begin && content[end - 1] == '\r')
        --textEnd; // CR LF where a CR alone is no line end
    return { begin, textEnd, next };
}

std::vector<TextLine> SplitLines(std::string_view content, BareCr bareCr);

std::string JoinLines(const std::vector<TextLine>& lines);

// The end of the first line that has one: the file's own; `fallback` for a
// file of one line without an end, or of none.
std::string FileLineEnd(const std::vector<TextLine>& lines, std::string_view fallback);

// Inserts `line` before the line at `at`; a last line without an end, which
// the new line now follows, gets the new line's end.
void InsertLine(std::vector<TextLine>& lines, std::size_t at, TextLine line);

} // namespace platform
