// The window lookup. The recorder makes one lookup per game value it reads,
// so a lookup sends its requests in a few pipelined rounds (each round leaves
// in one write and its replies are taken together) instead of one round trip
// per window and property:
//   1. the root's client list, the window manager's selection owner and the
//      root's children;
//   2. the class of every candidate (or its titles when any class will do);
//   3. the titles of the candidates whose class matches, topmost first (but
//      for the window found last time, whose titles are asked in round 2).
// With a window manager that keeps no client list, the windows it marked
// with WM_STATE are looked for below the root, one round per level. Only
// when nothing matches are the root's other children asked (rounds 2 and 3
// again).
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
// More client windows than any desktop holds.
constexpr std::uint32_t kClientListLongs = 1U << 16;
// Window managers put clients at most a few levels below the root (frame,
// wrapper, client).
constexpr int kDeepestLevel = 8;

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

    // The owner of the selection; 0 when it has none.
    xcb_window_t TakeSelectionOwner()
    {
        if (connection_ == nullptr) {
            return 0;
        }
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            std::exchange(connection_, nullptr), xcb_get_selection_owner_cookie_t { sequence_ }, &error));
        std::free(error);
        return reply ? reply->owner : 0;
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

PendingReply AskProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, std::uint32_t longs)
{
    return { connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, longs).sequence };
}

PendingReply AskChildren(xcb_connection_t* connection, xcb_window_t window)
{
    return { connection, xcb_query_tree(connection, window).sequence };
}

std::string_view Bytes(const xcb_get_property_reply_t* reply)
{
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    return { static_cast<const char*>(xcb_get_property_value(reply)),
        static_cast<std::size_t>(xcb_get_property_value_length(reply)) };
}

std::vector<xcb_window_t> Windows(const xcb_get_property_reply_t* reply)
{
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    return std::vector<xcb_window_t>(items, items + xcb_get_property_value_length(reply) / 4);
}

// The class part of WM_CLASS, which holds the instance name and then the
// class name, each ending in a zero byte; none when it is missing or cut.
std::optional<std::string_view> ClassName(const xcb_get_property_reply_t* reply)
{
    const std::string_view value = Bytes(reply);
    const std::size_t end = value.find('\0');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view name = value.substr(end + 1);
    if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) {
        return name.substr(0, zero);
    }
    if (reply->bytes_after != 0) {
        return std::nullopt; // only the start of the class name is known
    }
    return name;
}

// The windows the lookup looks at, topmost first: the programs' own windows,
// not the frames a window manager puts around them.
class Candidates {
public:
    explicit Candidates(xcb_connection_t* connection)
        : connection_(connection)
    {
    }

    // The windows to look at first, and the top-level windows to look at
    // when none of those matches (empty when they are the same).
    std::pair<std::vector<xcb_window_t>, std::vector<xcb_window_t>> Find(Display* display)
    {
        const auto root = static_cast<xcb_window_t>(DefaultRootWindow(display));
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
        const auto selectionAtom = static_cast<xcb_atom_t>(x11::InternedAtom(selection.c_str()));
        const auto stackingAtom = static_cast<xcb_atom_t>(x11::InternedAtom("_NET_CLIENT_LIST_STACKING"));

        PendingReply stacking = AskProperty(connection_, root, stackingAtom, kClientListLongs);
        PendingReply owner(connection_, xcb_get_selection_owner(connection_, selectionAtom).sequence);
        PendingReply children = AskChildren(connection_, root);

        const auto list = stacking.TakeProperty();
        // A window manager holds the selection while it runs; a client list
        // left on the root by one that has ended names windows of the past.
        const bool windowManager = owner.TakeSelectionOwner() != 0;
        std::vector<xcb_window_t> tops = children.TakeChildren();
        std::vector<xcb_window_t> topmostFirst(tops.rbegin(), tops.rend());
        if (!windowManager) {
            return { std::move(topmostFirst), {} };
        }
        std::vector<xcb_window_t> clients;
        if (list) {
            const std::vector<xcb_window_t> stack = Windows(list.get());
            clients.assign(stack.rbegin(), stack.rend()); // the list is bottom-most first
        } else {
            clients = MarkedBelow(topmostFirst);
        }
        // A window its program has hidden (a program in the tray) is no
        // longer managed and sits on the root again; Windows finds hidden
        // windows too.
        std::vector<xcb_window_t> sorted = clients;
        std::sort(sorted.begin(), sorted.end());
        std::erase_if(topmostFirst,
            [&sorted](xcb_window_t window) { return std::binary_search(sorted.begin(), sorted.end(), window); });
        return { std::move(clients), std::move(topmostFirst) };
    }

private:
    // The windows carrying WM_STATE (the ones a window manager manages), at
    // any depth below the given top-level windows, in their order.
    std::vector<xcb_window_t> MarkedBelow(std::vector<xcb_window_t> level)
    {
        const auto wmState = static_cast<xcb_atom_t>(x11::InternedAtom("WM_STATE"));
        std::vector<std::size_t> topOf(level.size());
        for (std::size_t i = 0; i < level.size(); ++i) {
            topOf[i] = i;
        }
        // (top-level window's place, window), in the order found.
        std::vector<std::pair<std::size_t, xcb_window_t>> marked;
        for (int depth = 0; depth < kDeepestLevel && !level.empty(); ++depth) {
            std::vector<PendingReply> states;
            std::vector<PendingReply> trees;
            for (const xcb_window_t window : level) {
                states.push_back(AskProperty(connection_, window, wmState, 2));
                trees.push_back(AskChildren(connection_, window));
            }
            std::vector<xcb_window_t> next;
            std::vector<std::size_t> nextTop;
            for (std::size_t i = 0; i < level.size(); ++i) {
                if (states[i].TakeProperty()) {
                    marked.emplace_back(topOf[i], level[i]);
                    continue; // a client's own child windows are its business
                }
                const std::vector<xcb_window_t> below = trees[i].TakeChildren();
                for (auto child = below.rbegin(); child != below.rend(); ++child) {
                    next.push_back(*child);
                    nextTop.push_back(topOf[i]);
                }
            }
            level = std::move(next);
            topOf = std::move(nextTop);
        }
        std::stable_sort(marked.begin(), marked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<xcb_window_t> windows;
        windows.reserve(marked.size());
        for (const auto& [top, window] : marked) {
            windows.push_back(window);
        }
        return windows;
    }

    xcb_connection_t* connection_;
};

class Match {
public:
    Match(xcb_connection_t* connection, std::optional<std::string_view> windowClass, std::string_view title,
        std::optional<std::string_view> wineProgram)
        : connection_(connection)
        , windowClass_(windowClass)
        , wineProgram_(wineProgram)
        , title_(title)
        , netWmName_(static_cast<xcb_atom_t>(x11::InternedAtom("_NET_WM_NAME")))
        // Enough to see whether a title is longer than the one looked for.
        , titleLongs_(static_cast<std::uint32_t>(title.size() / 4 + 1))
    {
    }

    // The topmost of the windows that matches. The titles of `likely` (the
    // window found last time), when it is among them, are asked with the
    // classes: when it is the match again, as it is for lookup after lookup
    // of the same window, that saves a round trip; when not, two small
    // replies are wasted.
    std::optional<xcb_window_t> FirstAmong(const std::vector<xcb_window_t>& windows, xcb_window_t likely)
    {
        std::vector<std::size_t> classMatches;
        std::pair<PendingReply, PendingReply> likelyTitles;
        std::size_t likelyAt = windows.size();
        if (windowClass_) {
            std::vector<PendingReply> classes;
            classes.reserve(windows.size());
            for (std::size_t i = 0; i < windows.size(); ++i) {
                classes.push_back(AskProperty(connection_, windows[i], XCB_ATOM_WM_CLASS, kClassLongs));
                if (windows[i] == likely && likelyAt == windows.size()) {
                    likelyAt = i;
                    likelyTitles = AskTitles(likely);
                }
            }
            // The last reply first: waiting for it reads the others as they
            // come, without a wait for each.
            std::vector<bool> matches(windows.size());
            for (std::size_t i = windows.size(); i-- > 0;) {
                matches[i] = ClassMatches(classes[i].TakeProperty().get());
            }
            for (std::size_t i = 0; i < windows.size(); ++i) {
                if (matches[i]) {
                    classMatches.push_back(i);
                }
            }
        } else {
            for (std::size_t i = 0; i < windows.size(); ++i) {
                classMatches.push_back(i);
            }
        }
        std::vector<std::pair<PendingReply, PendingReply>> titles;
        titles.reserve(classMatches.size());
        for (const std::size_t i : classMatches) {
            titles.push_back(i == likelyAt ? std::move(likelyTitles) : AskTitles(windows[i]));
        }
        for (std::size_t k = 0; k < classMatches.size(); ++k) {
            auto net = titles[k].first.TakeProperty();
            auto plain = titles[k].second.TakeProperty();
            // _NET_WM_NAME when the window has it, else WM_NAME.
            const xcb_get_property_reply_t* title = net ? net.get() : plain.get();
            if (title != nullptr && title->format == 8 && title->bytes_after == 0 && Bytes(title) == title_) {
                return windows[classMatches[k]]; // the replies still pending are dropped
            }
        }
        return std::nullopt;
    }

private:
    std::pair<PendingReply, PendingReply> AskTitles(xcb_window_t window)
    {
        return { AskProperty(connection_, window, netWmName_, titleLongs_),
            AskProperty(connection_, window, XCB_ATOM_WM_NAME, titleLongs_) };
    }

    bool ClassMatches(const xcb_get_property_reply_t* reply) const
    {
        const std::optional<std::string_view> name = ClassName(reply);
        return name
            && (EqualsIgnoringAsciiCase(*name, *windowClass_)
                || (wineProgram_ && EqualsIgnoringAsciiCase(*name, *wineProgram_)));
    }

    xcb_connection_t* connection_;
    std::optional<std::string_view> windowClass_;
    std::optional<std::string_view> wineProgram_;
    std::string_view title_;
    xcb_atom_t netWmName_;
    std::uint32_t titleLongs_;
};

// The window the last lookup found: only a guess at which titles to ask for
// early; nothing it said is kept.
std::atomic<xcb_window_t> g_lastFound { 0 };

} // namespace

std::optional<WindowHandle> FindWindow(
    std::optional<std::string_view> windowClass, std::string_view title, std::optional<std::string_view> wineProgram)
{
    Display* display = x11::Connection();
    if (display == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto [first, then] = Candidates(connection).Find(display);
    Match match(connection, windowClass, title, wineProgram);
    const xcb_window_t likely = g_lastFound.load(std::memory_order_relaxed);
    std::optional<xcb_window_t> found = match.FirstAmong(first, likely);
    if (!found) {
        found = match.FirstAmong(then, likely);
    }
    if (found) {
        g_lastFound.store(*found, std::memory_order_relaxed);
        return *found;
    }
    return std::nullopt;
}

} // namespace platform
