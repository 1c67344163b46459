#pragma once

#include <chrono>
#include <cstddef>

namespace launcher {

// What the news page may cost before it is read. A real news page of a few
// kilobytes stays far inside every figure; a hostile one is stopped before
// the HTML parser's work (it reopens every formatting element left open in
// each new block), its memory or Qt's reading of deep markup grows with it.
struct NewsMarkupBudget {
    // The page beyond this is cut off, with a line saying so.
    std::size_t pageBytes = std::size_t { 1 } << 20;
    // Elements: a few for any page, and one for so many bytes of it, as a
    // page of text has; the text browser's reading of a page grows with its
    // elements more than with its bytes. Counted are the page's start tags
    // and the elements the parser makes of its own: formatting elements it
    // opens again in each block.
    std::size_t elementsAtLeast = 2'000;
    std::size_t bytesPerElement = 24;
    // Attributes, in all and in one tag.
    std::size_t attributes = 100'000;
    std::size_t attributesPerTag = 100;
    // Elements open at once, counting formatting elements a block closed
    // and the parser reopens in the next.
    std::size_t depth = 128;
    // The parser's memory, and the size of the markup written again.
    std::size_t parserBytes = std::size_t { 48 } << 20;
    // A backstop for what the scan cannot see: the parser given up after
    // this much processor time, far beyond the milliseconds a real page
    // takes.
    std::chrono::milliseconds parserTime { 1000 };
    std::size_t markupBytes = std::size_t { 2 } << 20;
    // A page past the budget is shown as text, its first bytes alone.
    std::size_t plainTextBytes = std::size_t { 64 } << 10;
};

inline constexpr NewsMarkupBudget kNewsMarkupBudget {};

} // namespace launcher
