#include "launcher/news_parser_arena.h"

#include <time.h>

#include <cstdlib>

namespace launcher {
namespace {

// The processor time this thread has had: the parser's work, not how busy
// the machine is.
std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

// Each block's header; its size keeps the block behind it aligned as
// malloc's own.
struct alignas(std::max_align_t) NewsParserArena::Block {
    Block* older;
    Block* newer;
    std::size_t size;
};

NewsParserArena::NewsParserArena(std::size_t budgetBytes, std::chrono::milliseconds budgetTime)
    : budgetBytes_(budgetBytes)
    , deadline_(ThreadCpuTime() + budgetTime)
{
}

NewsParserArena::~NewsParserArena()
{
    while (newest_ != nullptr) {
        Block* older = newest_->older;
        std::free(newest_);
        newest_ = older;
    }
}

void* NewsParserArena::Allocate(void* userdata, std::size_t size)
{
    auto& arena = *static_cast<NewsParserArena*>(userdata);
    // The clock is read now and then: the parser asks for memory for every
    // tag, so a page that holds it in a loop is seen soon enough.
    constexpr unsigned int kClockEvery = 256;
    if (++arena.sinceClockRead_ >= kClockEvery) {
        arena.sinceClockRead_ = 0;
        if (ThreadCpuTime() > arena.deadline_)
            std::longjmp(arena.overrun_, 1);
    }
    if (size > arena.budgetBytes_ - arena.liveBytes_)
        std::longjmp(arena.overrun_, 1);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr)
        std::longjmp(arena.overrun_, 1);
    arena.liveBytes_ += size;
    *block = Block { arena.newest_, nullptr, size };
    if (arena.newest_ != nullptr)
        arena.newest_->newer = block;
    arena.newest_ = block;
    return block + 1;
}

void NewsParserArena::Release(void* userdata, void* pointer)
{
    if (pointer == nullptr)
        return;
    auto& arena = *static_cast<NewsParserArena*>(userdata);
    Block* block = static_cast<Block*>(pointer) - 1;
    arena.liveBytes_ -= block->size;
    if (block->newer != nullptr)
        block->newer->older = block->older;
    else
        arena.newest_ = block->older;
    if (block->older != nullptr)
        block->older->newer = block->newer;
    std::free(block);
}

const GumboOutput* ParseInArena(NewsParserArena& arena, std::string_view page)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &NewsParserArena::Allocate;
    options.deallocator = &NewsParserArena::Release;
    options.userdata = &arena;
    // Parse errors are not kept: each would hold a copy of the open
    // elements, which a deeply nested page makes quadratic in its size.
    options.max_errors = 0;
    // Nothing here has a destructor: the jump from the allocator leaves
    // only the parser's frames and this one.
    if (setjmp(arena.overrun_) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, page.data(), page.size());
}

} // namespace launcher
