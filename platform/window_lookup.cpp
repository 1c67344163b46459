// The window lookup: the root's children and one level below, topmost first.
// The recorder makes one lookup per game value it reads, so the lookup sends
// its requests in a few pipelined rounds instead of one round trip per window
// and property, and asks for titles only where the class already matches.
// Most of a lookup's time is the server's: a round trip per round, and one
// socket write per reply (two when it carries a value; such a reply costs
// about an eighth of a round trip). So a question whose answer may not be
// needed is not asked ahead, save the titles of the one window most likely
// to be the match.
#include "platform/window.h"

#include "platform/ascii_text.h"
#include "platform/x_display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// A class name this long is more than any program gives; longer ones are cut
// and then do not match.
constexpr std::uint32_t kClassLongs = 64;

// A request whose reply has not been taken yet; a reply never taken is
// dropped when the request goes, so none is left waiting on the connection.
class PendingReply {
public:
    PendingReply() = default;
    PendingReply(xcb_connection_t* connection, unsigned int sequence)
        : connection_(connection)
        , sequence_(sequence)
    {
    }
    PendingReply(PendingReply&& other) noexcept
        : connection_(std::exchange(other.connection_, nullptr))
        , sequence_(other.sequence_)
    {
    }
    PendingReply& operator=(PendingReply&& other) noexcept
    {
        if (this != &other) {
            Drop();
            connection_ = std::exchange(other.connection_, nullptr);
            sequence_ = other.sequence_;
        }
        return *this;
    }
    ~PendingReply() { Drop(); }

    // The property's reply; none when the window or the property is not there.
    Reply<xcb_get_property_reply_t> TakeProperty()
    {
        if (connection_ == nullptr) {
            return nullptr;
        }
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            std::exchange(connection_, nullptr), xcb_get_property_cookie_t { sequence_ }, &error));
        std::free(error);
        if (reply && reply->type == XCB_ATOM_NONE) {
            reply.reset();
        }
        return reply;
    }

    // The window's children, bottom-most first; empty when it is gone.
    std::vector<xcb_window_t> TakeChildren()
    {
        if (connection_ == nullptr) {
            return {};
        }
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(std::exchange(connection_, nullptr), xcb_query_tree_cookie_t { sequence_ }, &error));
        std::free(error);
        if (!reply) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
    }

private:
    void Drop()
    {
        if (connection_ != nullptr) {
            xcb_discard_reply(connection_, sequence_);
            connection_ = nullptr;
        }
    }

    xcb_connection_t* connection_ = nullptr;
    unsigned int sequence_ = 0;
};

std::string_view Bytes(const xcb_get_property_reply_t* reply)
{
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    return { static_cast<const char*>(xcb_get_property_value(reply)),
        static_cast<std::size_t>(xcb_get_property_value_length(reply)) };
}

// One window on its way through the rounds.
struct Candidate {
    xcb_window_t window = 0;
    PendingReply windowClass;
    PendingReply netTitle;
    PendingReply plainTitle;
    PendingReply tree;
    bool titlesAsked = false;
    bool likely = false; // where the window looked for was last time
    bool hasClass = false;
    bool classMatches = false;
    bool matches = false;
};

class Lookup {
public:
    Lookup(xcb_connection_t* connection, std::optional<std::string_view> windowClass, std::string_view title)
        : connection_(connection)
        , windowClass_(windowClass)
        , title_(title)
        , netWmName_(static_cast<xcb_atom_t>(x11::InternedAtom("_NET_WM_NAME")))
    {
    }

    // First round for a window: its class, and its titles straight away when
    // any class will do or when the window stands where the one looked for
    // stood last time (a round trip saved when it is that window again; two
    // small replies wasted when not).
    void AskClass(Candidate& c)
    {
        c.windowClass = PendingReply(connection_,
            xcb_get_property(connection_, 0, c.window, XCB_ATOM_WM_CLASS, XCB_ATOM_ANY, 0, kClassLongs).sequence);
        if (!windowClass_ || c.likely) {
            AskTitles(c);
        }
    }

    void TakeClass(Candidate& c)
    {
        auto reply = c.windowClass.TakeProperty();
        c.hasClass = reply != nullptr;
        c.classMatches = !windowClass_ || (reply && ClassMatches(*reply));
    }

    // Second round, for a window whose class matches (when that is asked).
    void AskTitlesIfClassMatches(Candidate& c)
    {
        if (c.classMatches && !c.titlesAsked) {
            AskTitles(c);
        }
    }

    void AskTitles(Candidate& c)
    {
        c.titlesAsked = true;
        // Enough to see whether a title is longer than the one looked for.
        const auto longs = static_cast<std::uint32_t>(title_.size() / 4 + 1);
        c.netTitle = PendingReply(
            connection_, xcb_get_property(connection_, 0, c.window, netWmName_, XCB_ATOM_ANY, 0, longs).sequence);
        c.plainTitle = PendingReply(
            connection_, xcb_get_property(connection_, 0, c.window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, longs).sequence);
    }

    void TakeTitles(Candidate& c)
    {
        auto net = c.netTitle.TakeProperty();
        auto plain = c.plainTitle.TakeProperty();
        // _NET_WM_NAME when the window has it, else WM_NAME.
        const xcb_get_property_reply_t* title = net ? net.get() : plain.get();
        c.matches = c.classMatches && title != nullptr && title->format == 8 && title->bytes_after == 0
            && Bytes(title) == title_;
    }

private:
    // WM_CLASS holds the instance name and then the class name, each ending
    // in a zero byte.
    bool ClassMatches(const xcb_get_property_reply_t& reply) const
    {
        const std::string_view value = Bytes(&reply);
        const std::size_t end = value.find('\0');
        if (end == std::string_view::npos) {
            return false;
        }
        std::string_view name = value.substr(end + 1);
        if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) {
            name = name.substr(0, zero);
        } else if (reply.bytes_after != 0) {
            // Cut short: only the start of the class name is known.
            return false;
        }
        return EqualsIgnoringAsciiCase(name, *windowClass_);
    }

    xcb_connection_t* connection_;
    std::optional<std::string_view> windowClass_;
    std::string_view title_;
    xcb_atom_t netWmName_;
};

// A match and the place, counted from the top, of the top-level window it
// is or lies in.
struct Found {
    xcb_window_t window = 0;
    std::size_t top = 0;
};

// The first window that matches among the given top-level windows (topmost
// first) and the windows one level below them. Every reply of a round is
// taken before the next round is sent, so each round leaves in one write.
std::optional<Found> FindAmong(xcb_connection_t* connection, Lookup& lookup, std::vector<Candidate>& tops)
{
    // Their class.
    for (Candidate& top : tops) {
        lookup.AskClass(top);
    }
    for (Candidate& top : tops) {
        lookup.TakeClass(top);
    }
    // Their titles where the class matches; the children of those that have
    // no class of their own (a window manager's frame holds the program's
    // window one level below; a program's own window is not looked into).
    for (Candidate& top : tops) {
        lookup.AskTitlesIfClassMatches(top);
        if (!top.hasClass) {
            top.tree = PendingReply(connection, xcb_query_tree(connection, top.window).sequence);
        }
    }
    std::size_t firstTop = tops.size();
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (tops[i].classMatches) {
            lookup.TakeTitles(tops[i]);
            if (tops[i].matches) {
                firstTop = i;
                break;
            }
        }
    }
    // The windows one level below the top-level windows above the first that
    // matches: class, then titles.
    std::vector<Candidate> inner;
    std::vector<std::size_t> innerTop;
    for (std::size_t i = 0; i < firstTop; ++i) {
        const std::vector<xcb_window_t> children = tops[i].tree.TakeChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            Candidate c;
            c.window = *child;
            c.likely = tops[i].likely;
            inner.push_back(std::move(c));
            innerTop.push_back(i);
        }
    }
    for (Candidate& c : inner) {
        lookup.AskClass(c);
    }
    for (Candidate& c : inner) {
        lookup.TakeClass(c);
    }
    for (Candidate& c : inner) {
        lookup.AskTitlesIfClassMatches(c);
    }
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i].classMatches) {
            lookup.TakeTitles(inner[i]);
            if (inner[i].matches) {
                return Found { inner[i].window, innerTop[i] };
            }
        }
    }
    if (firstTop < tops.size()) {
        return Found { tops[firstTop].window, firstTop };
    }
    return std::nullopt;
}

// Where, counted from the top, the top-level window that is or holds the
// window looked for stood the last time one was found (0: none found).
// Only a guess at how to split the questions into rounds: nothing a window
// said is kept, and every lookup asks afresh about every window above the
// one it gives.
std::atomic<std::size_t> g_lastDepth { 0 };

// The window looked for is most often the active one, near the top, so the
// first round asks about at least the topmost few; and down to where it was
// last time, so that a window far down is not asked about in two rounds time
// after time.
constexpr std::size_t kFirstRoundAtLeast = 8;

} // namespace

std::optional<WindowHandle> FindWindow(std::optional<std::string_view> windowClass, std::string_view title)
{
    Display* display = x11::Connection();
    if (display == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = XGetXCBConnection(display);
    Lookup lookup(connection, windowClass, title);

    const auto root = static_cast<xcb_window_t>(DefaultRootWindow(display));
    const std::vector<xcb_window_t> stack
        = PendingReply(connection, xcb_query_tree(connection, root).sequence).TakeChildren();

    const std::size_t lastDepth = g_lastDepth.load(std::memory_order_relaxed);
    std::optional<Found> found;
    std::size_t done = 0;
    while (done < stack.size() && !found) {
        const std::size_t batch = done == 0 ? std::max(kFirstRoundAtLeast, lastDepth) : stack.size() - done;
        std::vector<Candidate> tops(std::min(batch, stack.size() - done));
        const std::size_t first = done;
        for (Candidate& top : tops) {
            top.likely = done + 1 == lastDepth;
            top.window = stack[stack.size() - 1 - done++];
        }
        found = FindAmong(connection, lookup, tops);
        if (found) {
            found->top += first;
        }
    }
    g_lastDepth.store(found ? found->top + 1 : 0, std::memory_order_relaxed);
    if (found) {
        return found->window;
    }
    return std::nullopt;
}

} // namespace platform
