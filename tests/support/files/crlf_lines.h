#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The lines of a report file: CR LF ends every line, the last too. A last line
// without its CR LF comes back marked "<no line end>", so a test shows it.
inline std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace testsupport
