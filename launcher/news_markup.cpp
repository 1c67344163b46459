#include "launcher/news_page.h"

#include "launcher/news_markup_budget.h"
#include "launcher/news_markup_scan.h"
#include "launcher/news_parser_arena.h"
#include "platform/concat.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace launcher {
namespace {

constexpr const char* kCutLine = "<p><i>The rest of this page is not shown: it is too long.</i></p>";

// A name the text browser reads as the parser did: letters, digits and the
// few marks names use. Any other character (a vertical tab, a quote) the
// browser could read as the name's end.
bool PlainName(std::string_view name, std::string_view marks)
{
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) != 0
        && std::all_of(name.begin(), name.end(), [marks](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || marks.find(c) != std::string_view::npos;
           });
}

// The line and paragraph separators of Unicode, in UTF-8. The text browser
// starts a new block at each paragraph separator wherever it stands, and a
// new line at each line separator in text whose blanks it keeps: either
// would let a page of them cost a block or a line for every three bytes.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

void AppendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        case '\xE2':
            // A separator is shown as the blank a web browser shows.
            if (const std::string_view at = text.substr(i, 3); at == kLineSeparator || at == kParagraphSeparator) {
                out += ' ';
                i += 2;
                break;
            }
            out += c;
            break;
        default:
            out += c;
        }
    }
}

// The element's name in lower case: the parser's own for the elements it
// knows, else as the page wrote it.
std::string ElementName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    // The name as HTML ends it: at a blank of HTML's own (not a vertical
    // tab, which other readers take for one), a "/" or the ">".
    std::string_view original(element.original_tag.data == nullptr ? "" : element.original_tag.data,
        element.original_tag.length);
    if (original.starts_with('<'))
        original.remove_prefix(1);
    std::string name(original.substr(0, original.find_first_of(" \t\n\f\r/>")));
    std::transform(name.begin(), name.end(), name.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return name;
}

bool IsVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// The start tag of an element the text browser is given, and the end tag
// to write after its children; none for an element left out with its
// children, and an empty end tag for one whose tags are left out.
std::optional<std::string> AppendStartTag(std::string& out, const GumboElement& element)
{
    // A link outside the head and any script hide the rest of the page in
    // the text browser; neither shows anything of its own.
    if (element.tag == GUMBO_TAG_LINK || element.tag == GUMBO_TAG_SCRIPT)
        return std::nullopt;
    const std::string name = ElementName(element);
    // An element the browser would name otherwise: its content alone, as a
    // browser shows an element it does not know.
    if (!PlainName(name, "-"))
        return std::string();
    out += '<';
    out += name;
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (!PlainName(attribute.name, "-_:."))
            continue;
        out += ' ';
        out += attribute.name;
        out += "=\"";
        AppendEscaped(out, attribute.value, true);
        out += '"';
    }
    out += '>';
    return IsVoid(element.tag) ? std::string() : platform::Concat({ "</", name, ">" });
}

const GumboVector* ChildrenOf(const GumboNode& node)
{
    if (node.type == GUMBO_NODE_DOCUMENT)
        return &node.v.document.children;
    if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
        return &node.v.element.children;
    return nullptr;
}

// Writes the tree without recursion; false, with `out` half written, when
// the tree is deeper or its markup longer than the budget allows.
bool AppendTree(std::string& out, const GumboNode& root, const NewsMarkupBudget& budget, std::size_t markupBytes)
{
    struct Open {
        const GumboVector* children;
        unsigned int next;
        std::string endTag;
    };
    // The document, <html> and <body> above the page's own elements.
    const std::size_t deepest = budget.depth + 3;
    std::vector<Open> open { { ChildrenOf(root), 0, std::string() } };
    while (!open.empty()) {
        if (out.size() > markupBytes)
            return false;
        Open& top = open.back();
        if (top.children == nullptr || top.next >= top.children->length) {
            out += top.endTag;
            open.pop_back();
            continue;
        }
        const auto& node = *static_cast<const GumboNode*>(top.children->data[top.next++]);
        switch (node.type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            if (std::optional<std::string> endTag = AppendStartTag(out, node.v.element)) {
                if (open.size() >= deepest)
                    return false;
                open.push_back({ ChildrenOf(node), 0, std::move(*endTag) });
            }
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            AppendEscaped(out, node.v.text.text, false);
            break;
        case GUMBO_NODE_DOCUMENT: // the root alone
        case GUMBO_NODE_COMMENT:
            break;
        }
    }
    return out.size() <= markupBytes;
}

// The page cut to at most `bytes`, not inside a character of UTF-8.
std::string_view CutAt(std::string_view page, std::size_t bytes)
{
    if (page.size() <= bytes)
        return page;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(page[end]) & 0xC0) == 0x80)
        --end;
    return page.substr(0, end);
}

// The line without the blanks around it, which the text browser would show
// at the edges of its lines.
std::string_view Trimmed(std::string_view line)
{
    constexpr std::string_view kBlanks = " \t\f\v\r";
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kBlanks) + 1 - first);
}

// The page's bytes as text, markup and all, after a line saying why: at
// most the budget's first bytes, in one block of text, with a line break
// where the page has one (one empty line at most between two of text) and in
// a line longer than a window's width. The text browser's work grows with
// the lines it lays out, so a line shorter than a plain paragraph's runs on
// into the next, after a blank: a page of short lines, of line ends alone or
// of one long word costs it no more than a plain page of its size.
std::string AsPlainText(std::string_view page, const NewsMarkupBudget& budget)
{
    constexpr std::size_t kShortestLine = 40;
    constexpr std::size_t kLongestLine = 160;
    const std::string_view kept = CutAt(page, budget.plainTextBytes);
    std::string shown = "<p><i>This page is shown as text: it holds more markup than the news window reads.</i></p><p>";
    std::size_t lineBytes = 0; // of the line shown so far; none before the first
    bool emptyLineBetween = false;
    for (std::size_t at = 0; at < kept.size();) {
        std::string_view line = kept.substr(at, kept.find('\n', at) - at);
        if (line.size() > kLongestLine) {
            line = CutAt(line, kLongestLine);
            const std::size_t blank = line.rfind(' ');
            if (blank != std::string_view::npos && blank > kLongestLine / 2)
                line = line.substr(0, blank + 1);
            else if (line.empty()) // no character starts here: bytes that are no UTF-8
                line = kept.substr(at, 1);
            at += line.size();
        } else {
            at += line.size() + 1;
        }
        line = Trimmed(line);
        if (line.empty()) {
            emptyLineBetween = lineBytes > 0;
            continue;
        }
        if (lineBytes >= kShortestLine) {
            shown += emptyLineBetween ? "<br><br>" : "<br>";
            lineBytes = 0;
        } else if (lineBytes > 0) {
            shown += ' ';
        }
        emptyLineBetween = false;
        AppendEscaped(shown, line, false);
        lineBytes += line.size();
    }
    shown += "</p>";
    if (kept.size() < page.size())
        shown += kCutLine;
    return shown;
}

} // namespace

std::string PageForTextBrowser(std::string_view page)
{
    const NewsMarkupBudget& budget = kNewsMarkupBudget;
    const std::string_view kept = CutAt(page, budget.pageBytes);
    const char* const cutLine = kept.size() < page.size() ? kCutLine : "";
    if (!MarkupWithinBudget(kept, budget))
        return AsPlainText(page, budget);
    NewsParserArena arena(budget.ParserBytesFor(kept.size()), budget.parserTime);
    const GumboOutput* parsed = ParseInArena(arena, kept);
    std::string shown;
    shown.reserve(kept.size() + 64);
    if (parsed == nullptr || !AppendTree(shown, *parsed->document, budget, budget.MarkupBytesFor(kept.size())))
        return AsPlainText(page, budget);
    return shown + cutLine;
}

} // namespace launcher
