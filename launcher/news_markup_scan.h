#pragma once

#include "launcher/news_markup_budget.h"

#include <string_view>

namespace launcher {

// Whether a page's tag structure stays within the budget's elements,
// attributes and depth, found by a scan of its tags alone, before the HTML
// parser sees it. The scan reads tags, attribute values, comments and raw
// text as that parser does, and follows the parser's stack of open elements:
// the elements a tag closes, the formatting elements reopened in each block
// and the table sections and rows the parser adds around cells. Where it
// cannot tell the parser's nesting it counts more, never less. It is a cheap
// first test, not a proof of the parser's depth: what it does not follow
// (markup the parser reads as foreign, the parser's repair of misnested
// formatting) the rewrite's depth limit and the parser's own memory and time
// budget still stop.
bool MarkupWithinBudget(std::string_view page, const NewsMarkupBudget& budget);

} // namespace launcher
