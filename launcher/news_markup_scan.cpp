#include "launcher/news_markup_scan.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace launcher {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements the parser never leaves open.
bool IsVoid(std::string_view name)
{
    return OneOf(name,
        { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input", "keygen",
            "link", "meta", "param", "source", "track", "wbr" });
}

// The elements whose end tag closes only a run of plain inline elements
// above them: an end tag of theirs stops at any other element.
bool IsInline(std::string_view name)
{
    return !OneOf(name,
        { "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
            "button", "caption", "center", "col", "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt",
            "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4",
            "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "isindex", "li", "link",
            "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p",
            "param", "plaintext", "pre", "script", "section", "select", "source", "style", "summary", "table", "tbody",
            "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp", "svg",
            "math" });
}

// Formatting elements: closed by a block's end, the parser opens them again
// in the next block.
bool IsFormatting(std::string_view name)
{
    return OneOf(
        name, { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u" });
}

// The start tags that close a paragraph left open (a table does not: a page
// without a doctype is read in quirks mode).
bool ClosesParagraph(std::string_view name)
{
    return OneOf(name,
        { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dd", "dir", "div", "dl", "dt",
            "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
            "hgroup", "hr", "li", "listing", "main", "menu", "nav", "ol", "p", "plaintext", "pre", "section", "summary",
            "ul", "xmp" });
}

// Elements whose text the parser reads as text alone, up to their end tag.
bool IsRawText(std::string_view name)
{
    return OneOf(name, { "iframe", "noembed", "noframes", "script", "style", "textarea", "title", "xmp" });
}

// The elements an end tag of a block looks no further than.
bool IsScopeBoundary(std::string_view name)
{
    return OneOf(name,
        { "applet", "caption", "html", "marquee", "object", "table", "td", "template", "th", "svg", "math", "select" });
}

class TagScan {
public:
    TagScan(std::string_view page, const NewsMarkupBudget& budget)
        : page_(page)
        , budget_(budget)
    {
    }

    bool Run()
    {
        while (within_ && at_ < page_.size()) {
            const std::size_t open = page_.find('<', at_);
            if (open == std::string_view::npos)
                break;
            at_ = open + 1;
            if (at_ >= page_.size())
                break;
            const char c = page_[at_];
            if (IsAsciiLetter(c)) {
                StartTag();
            } else if (c == '/' && at_ + 1 < page_.size() && IsAsciiLetter(page_[at_ + 1])) {
                ++at_;
                EndTag();
            } else if (c == '!' && page_.substr(at_, 3) == "!--") {
                SkipComment();
            } else if (c == '!' || c == '?' || c == '/') {
                // A doctype, a processing instruction, "</>" or "</ x>":
                // read up to the next ">", as a comment.
                SkipPast('>');
            }
        }
        return within_;
    }

private:
    struct Tag {
        std::string name;
        std::string_view source; // from the name to the ">"
        bool selfClosing = false;
    };

    void SkipPast(char c)
    {
        const std::size_t at = page_.find(c, at_);
        at_ = at == std::string_view::npos ? page_.size() : at + 1;
    }

    // "<!--" read; "<!-->" and "<!--->" end at once, else "-->" or "--!>".
    void SkipComment()
    {
        at_ += 3;
        if (page_.substr(at_, 1) == ">") {
            ++at_;
            return;
        }
        if (page_.substr(at_, 2) == "->") {
            at_ += 2;
            return;
        }
        for (std::size_t from = at_;;) {
            const std::size_t dashes = page_.find("--", from);
            if (dashes == std::string_view::npos) {
                at_ = page_.size();
                return;
            }
            if (page_.substr(dashes + 2, 1) == ">") {
                at_ = dashes + 3;
                return;
            }
            if (page_.substr(dashes + 2, 2) == "!>") {
                at_ = dashes + 4;
                return;
            }
            from = dashes + 1;
        }
    }

    void SkipBlanks()
    {
        while (at_ < page_.size() && IsBlank(page_[at_]))
            ++at_;
    }

    // The tag from its name to its ">", its attributes counted.
    Tag ReadTag()
    {
        Tag tag;
        const std::size_t start = at_;
        while (at_ < page_.size() && !IsBlank(page_[at_]) && page_[at_] != '/' && page_[at_] != '>')
            tag.name += Lower(page_[at_++]);
        std::size_t attributes = 0;
        while (at_ < page_.size()) {
            SkipBlanks();
            if (at_ >= page_.size())
                break;
            const char c = page_[at_];
            if (c == '>') {
                ++at_;
                break;
            }
            if (c == '/') {
                ++at_;
                if (at_ < page_.size() && page_[at_] == '>') {
                    tag.selfClosing = true;
                    ++at_;
                    break;
                }
                continue;
            }
            // An attribute's name; its first character may be "=".
            ++attributes;
            ++at_;
            while (at_ < page_.size() && !IsBlank(page_[at_]) && page_[at_] != '/' && page_[at_] != '>'
                && page_[at_] != '=')
                ++at_;
            SkipBlanks();
            if (at_ >= page_.size() || page_[at_] != '=')
                continue;
            ++at_;
            SkipBlanks();
            if (at_ >= page_.size())
                break;
            const char quote = page_[at_];
            if (quote == '"' || quote == '\'') {
                ++at_;
                SkipPast(quote);
            } else if (quote != '>') {
                while (at_ < page_.size() && !IsBlank(page_[at_]) && page_[at_] != '>')
                    ++at_;
            }
        }
        tag.source = page_.substr(start, at_ - start);
        attributes_ += attributes;
        if (attributes > budget_.attributesPerTag || attributes_ > budget_.attributes)
            within_ = false;
        return tag;
    }

    bool InForeignContent() const
    {
        return std::any_of(
            open_.begin(), open_.end(), [](const std::string& name) { return name == "svg" || name == "math"; });
    }

    bool InSelect() const { return std::find(open_.begin(), open_.end(), "select") != open_.end(); }

    // Closes elements from the top down to the nearest one in `group`,
    // looking no further than an element that `stops`; nothing when none is
    // found.
    template <typename Group, typename Stops> void CloseTo(Group inGroup, Stops stops)
    {
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (inGroup(open_[i])) {
                PopTo(i);
                return;
            }
            if (stops(open_[i]))
                return;
        }
    }

    // Pops the element at `index`, closed by its own tag or by one that
    // ends it, and all above it. A formatting element above it stays in the
    // parser's list of formatting elements to reopen, unless three like it
    // are there; the parser reopens the whole list in the next block, each
    // time one more element of the page.
    void PopTo(std::size_t index)
    {
        for (std::size_t i = index + 1; i < open_.size(); ++i) {
            if (!IsFormatting(open_[i]))
                continue;
            const std::string_view source = openSources_[i];
            const auto alike = std::count_if(
                reopened_.begin(), reopened_.end(), [source](const Reopened& entry) { return entry.source == source; });
            if (alike < 3)
                reopened_.push_back({ open_[i], source });
        }
        open_.resize(index);
        openSources_.resize(index);
        CountElements(reopened_.size());
    }

    void CheckDepth()
    {
        if (open_.size() + reopened_.size() > budget_.depth)
            within_ = false;
    }

    bool POpen() const
    {
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i] == "p")
                return true;
            if (IsScopeBoundary(open_[i]) || open_[i] == "button")
                return false;
        }
        return false;
    }

    bool CountElements(std::size_t count = 1)
    {
        elements_ += count;
        if (elements_ > budget_.ElementsFor(page_.size()))
            within_ = false;
        return within_;
    }

    void StartTag()
    {
        Tag tag = ReadTag();
        if (!CountElements() || !within_)
            return;
        const std::string& name = tag.name;
        const bool foreign = InForeignContent();
        // The start tags that close an element of their kind left open.
        if (!foreign) {
            const auto blocks = [](const std::string& open) {
                return !IsInline(open) && !OneOf(open, { "address", "div", "p" });
            };
            const auto tables = [](const std::string& open) { return OneOf(open, { "html", "table", "template" }); };
            if (name == "li")
                CloseTo([](const std::string& open) { return open == "li"; }, blocks);
            else if (name == "dd" || name == "dt")
                CloseTo([](const std::string& open) { return open == "dd" || open == "dt"; }, blocks);
            else if (name == "td" || name == "th")
                CloseTo([](const std::string& open) { return open == "td" || open == "th"; }, tables);
            else if (name == "tr")
                CloseTo([](const std::string& open) { return open == "tr"; }, tables);
            else if (name == "tbody" || name == "thead" || name == "tfoot")
                CloseTo([](const std::string& open) { return OneOf(open, { "tbody", "thead", "tfoot" }); }, tables);
            else if ((name == "option" || name == "optgroup") && !open_.empty() && open_.back() == "option")
                PopTo(open_.size() - 1);
            // A block closes a paragraph left open, and the formatting
            // elements in it.
            if (ClosesParagraph(name))
                CloseTo([](const std::string& open) { return open == "p"; },
                    [](const std::string& open) { return IsScopeBoundary(open) || open == "button"; });
            OpenTablePartsAround(name);
        }
        if (IsVoid(name))
            return;
        if (name == "plaintext" && !foreign) {
            at_ = page_.size(); // the rest is text
            return;
        }
        open_.push_back(name);
        openSources_.push_back(tag.source);
        CheckDepth();
        // Raw text is read as text only where the parser reads it so: in
        // HTML content, outside a <select>.
        if (IsRawText(name) && !foreign && !InSelect())
            SkipRawText(name);
    }

    // An element the parser makes of its own: counted and open like the
    // page's.
    void OpenImplied(const char* name)
    {
        if (!CountElements())
            return;
        open_.emplace_back(name);
        openSources_.emplace_back();
        CheckDepth();
    }

    // The parser puts a cell into a row and a row into a table section
    // where the page leaves them out, and a column into a column group:
    // "<table><td>" opens four elements, not two.
    void OpenTablePartsAround(const std::string& name)
    {
        if (!OneOf(name, { "td", "th", "tr", "col" }))
            return;
        // The innermost part of a table that is open (a copy: opening an
        // element may move the others).
        std::string around;
        for (std::size_t i = open_.size(); i-- > 0 && around.empty();) {
            if (OneOf(open_[i], { "table", "tbody", "thead", "tfoot", "tr", "colgroup", "template", "html" }))
                around = open_[i];
        }
        // Anything but a column closes a column group and goes on as in the
        // table; the group stays counted here, which counts more.
        if (around == "table" || (around == "colgroup" && name != "col")) {
            if (name == "col") {
                OpenImplied("colgroup");
                return;
            }
            OpenImplied("tbody");
            around = "tbody";
        }
        if (OneOf(around, { "tbody", "thead", "tfoot" }) && name != "tr")
            OpenImplied("tr");
    }

    // Up to "</name" followed by a blank, "/" or ">", or to the end.
    void SkipRawText(std::string_view name)
    {
        for (std::size_t from = at_;;) {
            const std::size_t end = page_.find("</", from);
            if (end == std::string_view::npos) {
                at_ = page_.size();
                return;
            }
            const std::size_t after = end + 2 + name.size();
            if (after < page_.size() && (IsBlank(page_[after]) || page_[after] == '/' || page_[after] == '>')) {
                const std::string_view candidate = page_.substr(end + 2, name.size());
                if (std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(),
                        [](char a, char b) { return Lower(a) == b; })) {
                    at_ = end;
                    return;
                }
            }
            from = end + 2;
        }
    }

    void EndTag()
    {
        const Tag tag = ReadTag();
        const std::string& name = tag.name;
        // The parser makes an element of a <br> for "</br>", and of a <p>
        // for a "</p>" that has none to close.
        if ((name == "br" || (name == "p" && !POpen())) && !CountElements())
            return;
        if (!within_)
            return;
        if (OneOf(name, { "body", "html", "form", "br" }))
            return; // the parser closes nothing for these
        if (IsFormatting(name)) {
            // Its end takes it from the list of elements to reopen.
            for (std::size_t i = reopened_.size(); i-- > 0;) {
                if (reopened_[i].name == name) {
                    reopened_.erase(reopened_.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        if (IsInline(name)) {
            // Closes its element only across plain inline elements.
            CloseTo([&name](const std::string& open) { return open == name; },
                [](const std::string& open) { return !IsInline(open); });
            return;
        }
        const bool listItem = name == "li";
        const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
        CloseTo(
            [&](const std::string& open) {
                return open == name
                    || (heading && open.size() == 2 && open[0] == 'h' && open[1] >= '1' && open[1] <= '6');
            },
            [&](const std::string& open) {
                return (IsScopeBoundary(open) && open != name) || (listItem && (open == "ol" || open == "ul"));
            });
    }

    std::string_view page_;
    const NewsMarkupBudget& budget_;
    std::size_t at_ = 0;
    bool within_ = true;
    std::size_t elements_ = 0;
    std::size_t attributes_ = 0;
    std::vector<std::string> open_;
    std::vector<std::string_view> openSources_;
    // Formatting elements closed by another element's end: the parser
    // opens them again in the next block.
    struct Reopened {
        std::string name;
        std::string_view source;
    };
    std::vector<Reopened> reopened_;
};

} // namespace

bool MarkupWithinBudget(std::string_view page, const NewsMarkupBudget& budget)
{
    return TagScan(page, budget).Run();
}

} // namespace launcher
