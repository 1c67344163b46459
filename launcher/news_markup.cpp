#include "launcher/news_page.h"

#include "platform/concat.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace launcher {
namespace {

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

void AppendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    for (const char c : text) {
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

// Writes the tree without recursion: a page may nest elements many
// thousands deep.
void AppendTree(std::string& out, const GumboNode& root)
{
    struct Open {
        const GumboVector* children;
        unsigned int next;
        std::string endTag;
    };
    std::vector<Open> open { { ChildrenOf(root), 0, std::string() } };
    while (!open.empty()) {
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
            if (std::optional<std::string> endTag = AppendStartTag(out, node.v.element))
                open.push_back({ ChildrenOf(node), 0, std::move(*endTag) });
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
}

} // namespace

std::string PageForTextBrowser(std::string_view page)
{
    // Parse errors are not kept: each would hold a copy of the open
    // elements, which a deeply nested page makes quadratic in its size.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
        gumbo_parse_with_options(&options, page.data(), page.size()),
        [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); });
    std::string shown;
    shown.reserve(page.size() + 64);
    if (parsed)
        AppendTree(shown, *parsed->document);
    return shown;
}

} // namespace launcher
