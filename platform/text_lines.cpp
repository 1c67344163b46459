#include "platform/text_lines.h"

namespace platform {

std::vector<TextLine> SplitLines(std::string_view content, BareCr bareCr)
{
    std::vector<TextLine> lines;
    const std::string_view ends = bareCr == BareCr::EndsLine ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find_first_of(ends, start);
        if (end == std::string_view::npos) {
            lines.push_back({ std::string(content.substr(start)), "" });
            break;
        }
        std::size_t textEnd = end;
        std::size_t next = end + 1;
        if (content[end] == '\r' && next < content.size() && content[next] == '\n')
            ++next; // CR LF
        else if (content[end] == '\n' && end > start && content[end - 1] == '\r')
            --textEnd; // CR LF where a CR alone is no line end
        lines.push_back({ std::string(content.substr(start, textEnd - start)),
            std::string(content.substr(textEnd, next - textEnd)) });
        start = next;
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
    if (at > 0 && lines[at - 1].end.empty()) {
        TextLine& last = lines[at - 1];
        // A CR that ends the text stays part of it: an LF alone after it
        // would make the two one line end.
        last.end = last.text.ends_with('\r') && line.end == "\n" ? "\r\n" : line.end;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

} // namespace platform
