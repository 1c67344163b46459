/*
 * Splits text into lines that keep their own ends (via LineAt), and joins them back by
 * concatenating text and end, so joining a split gives the same bytes. FileLineEnd and InsertLine
 * let a caller add lines that match the file's existing line ends.
 */
#include "platform/text_lines.h"

namespace platform {

std::vector<TextLine> SplitLines(std::string_view content, BareCr bareCr)
{
    std::vector<TextLine> lines;
    // Each step moves forward, since LineAt's next always lies beyond a begin that is inside the
    // text; the loop ends at the text's end.
    for (std::size_t start = 0; start < content.size();) {
        const LineSpan line = LineAt(content, start, bareCr);
        lines.push_back({ std::string(content.substr(line.begin, line.textEnd - line.begin)),
            std::string(content.substr(line.textEnd, line.next - line.textEnd)) });
        start = line.next;
    }
    return lines;
}

std::string JoinLines(const std::vector<TextLine>& lines)
{
    std::string content;
    for (const TextLine& line : lines) {
        content += line.text;
        content += line.end;
    }
    return content;
}

// For lines {"a", ""} the result is the fallback; for {"a", "\r\n"}, {"b", "\n"} it is "\r\n".
std::string FileLineEnd(const std::vector<TextLine>& lines, std::string_view fallback)
{
    for (const TextLine& line : lines) {
        if (!line.end.empty())
            return line.end;
    }
    return std::string(fallback);
}

void InsertLine(std::vector<TextLine>& lines, std::size_t at, TextLine line)
{
    // Only a previous line without an end (the file's last line) needs one now; at 0 there is no
    // previous line. Example: inserting {"y", "\n"} after {"x\r", ""} gives "x\r" the end "\r\n",
    // joined as "x\r\r\n", which splits back into "x\r" and "y".
    if (at > 0 && lines[at - 1].end.empty()) {
        TextLine& last = lines[at - 1];
        // A CR that ends the text stays part of it: an LF alone after it
        // would make the two one line end.
        last.end = last.text.ends_with('\r') && line.end == "\n" ? "\r\n" : line.end;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

} // namespace platform
