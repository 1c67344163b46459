#pragma once

#include <cstddef>
#include <string>

#include "replay/session_id.h"

namespace replay {

// The start of every demo the recorder writes: the marker "x", each player
// name behind its two-digit length, then the fifteen-digit session string.
struct DemoHeader {
    static constexpr char kMarker = 'x';
    // A name's length has two digits, so longer names cannot be stored.
    static constexpr std::size_t kMaxNameLength = 99;

    std::string hostName;
    std::string clientName;
    SessionId session;

    // "x%.2d%s%.2d%s%s"; a name longer than kMaxNameLength is cut to that
    // length so the length field keeps its two digits.
    std::string Format() const;
};

} // namespace replay
