#pragma once

#include "launcher/news_markup_budget.h"

#include <string_view>

namespace launcher {

// Whether a page's tag structure stays within the budget's elements,
// attributes and depth, found by a scan of its tags alone, before the HTML
// parser sees it. The scan reads tags, attribute values, comments and
// raw text as that parser does, and where it cannot tell the parser's
// nesting it counts more, never less: the elements it counts open are a
// bound on the parser's stack of open elements, so what the parser then does
// for each tag stays within the bound too.
bool MarkupWithinBudget(std::string_view page, const NewsMarkupBudget& budget);

} // namespace launcher
