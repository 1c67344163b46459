#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace launcher {

// What the news page may cost before it is read. A real news page of a few
// kilobytes stays far inside every figure; a hostile one is stopped before
// the HTML parser's work (it reopens every formatting element left open in
// each new block), its memory or Qt's reading of deep markup grows with it.
// Most figures are a floor for any page and a share for each byte of it, so
// that no small page may cost what a large one may.
struct NewsMarkupBudget {
    // The page beyond this is cut off, with a line saying so.
    std::size_t pageBytes = std::size_t { 1 } << 20;

    // Elements: one for so many bytes, as a page of text has; the text
    // browser's reading of a page grows with its elements more than with its
    // bytes. Counted are the page's start tags and the elements the parser
    // makes of its own: formatting elements it opens again in each block.
    std::size_t elementsAtLeast = 2'000;
    std::size_t bytesPerElement = 24;
    // Attributes, in all and in one tag.
    std::size_t attributes = 100'000;
    std::size_t attributesPerTag = 100;
    // Elements open at once, counting formatting elements a block closed
    // and the parser reopens in the next.
    std::size_t depth = 128;

    // The parser's memory, some times a page of text's, and a backstop for
    // what the scan cannot see: the parser's processor time, far beyond the
    // milliseconds a real page takes.
    std::size_t parserBytesAtLeast = std::size_t { 4 } << 20;
    std::size_t parserBytesPerByte = 16;
    std::size_t parserBytesAtMost = std::size_t { 48 } << 20;
    std::chrono::milliseconds parserTime { 1000 };

    // The markup written again for the text browser.
    std::size_t markupBytesAtLeast = std::size_t { 64 } << 10;
    std::size_t markupBytesPerByte = 2;

    // A page past the budget is shown as text, its first bytes alone.
    std::size_t plainTextBytes = std::size_t { 64 } << 10;

    std::size_t ElementsFor(std::size_t bytes) const { return elementsAtLeast + bytes / bytesPerElement; }
    std::size_t ParserBytesFor(std::size_t bytes) const
    {
        return std::min(parserBytesAtLeast + bytes * parserBytesPerByte, parserBytesAtMost);
    }
    std::size_t MarkupBytesFor(std::size_t bytes) const { return markupBytesAtLeast + bytes * markupBytesPerByte; }
};

inline constexpr NewsMarkupBudget kNewsMarkupBudget {};

} // namespace launcher
