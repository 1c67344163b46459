#pragma once

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <string_view>

namespace launcher {

// The HTML parser's memory for one page: every block it takes is kept in
// one list and all are freed at once when the arena goes, so the parser's
// own recursive destroy, whose depth the page would decide, is never called.
// Past its memory or its processor time the parse is given up: the allocator jumps
// back out of the parser, whose whole state lies in the arena.
class NewsParserArena {
public:
    NewsParserArena(std::size_t budgetBytes, std::chrono::milliseconds budgetTime);
    ~NewsParserArena();
    NewsParserArena(const NewsParserArena&) = delete;
    NewsParserArena& operator=(const NewsParserArena&) = delete;

    // The parsed page, valid while the arena lives; null when the parse
    // went past the budget.
    friend const GumboOutput* ParseInArena(NewsParserArena& arena, std::string_view page);

private:
    struct Block;

    static void* Allocate(void* arena, std::size_t size);
    static void Release(void* arena, void* pointer);

    Block* newest_ = nullptr;
    std::size_t liveBytes_ = 0;
    std::size_t budgetBytes_;
    std::chrono::nanoseconds deadline_; // of the thread's processor time
    unsigned int sinceClockRead_ = 0;
    std::jmp_buf overrun_;
};

const GumboOutput* ParseInArena(NewsParserArena& arena, std::string_view page);

} // namespace launcher
