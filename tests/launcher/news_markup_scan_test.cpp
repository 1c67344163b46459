// The scan of a news page's tags against the HTML parser itself: a page the
// parser nests deeper than the news window reads never passes the scan, and
// one just within it does where the scan can tell the parser's nesting.
#include "launcher/news_markup_budget.h"
#include "launcher/news_markup_scan.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// How deep the parser nests the page's own elements: its stack of open
// elements at the deepest, without <html> and <body>.
std::size_t ParserDepth(const std::string& page)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending { { output->document, 0 } };
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        const GumboVector& children
            = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                pending.emplace_back(child, depth + 1);
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return deepest - 2;
}

// Tables nested in cells, with the sections and rows that the page leaves
// out and the parser adds: each piece repeated as often as the parser nests
// it within the depth, then once more.
TEST(NewsMarkupScan, TablesThePageLeavesUnfinishedAreCountedAsTheParserNestsThem)
{
    const std::size_t depth = launcher::kNewsMarkupBudget.depth;
    struct Case {
        const char* piece;
        bool countedMore; // a column group the parser closes stays counted
    };
    const Case cases[] = {
        { "<table><td>", false },
        { "<table><th>x", false },
        { "<table><tr><td>", false },
        { "<table><tbody><td>", false },
        { "<table><thead><th>", false },
        { "<table><caption>x</caption><td>", false },
        { "<table><tr><td>a<td>b<tr><td>", false },
        { "<div><table><td><b>x</b>", false },
        { "<table><colgroup><td>", true },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.piece);
        std::string within;
        while (ParserDepth(within + run.piece) <= depth)
            within += run.piece;
        const std::string beyond = within + run.piece;
        EXPECT_EQ(launcher::MarkupWithinBudget(within, launcher::kNewsMarkupBudget), !run.countedMore);
        EXPECT_FALSE(launcher::MarkupWithinBudget(beyond, launcher::kNewsMarkupBudget));
    }
}

} // namespace
