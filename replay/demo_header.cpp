/*
 * Builds the header text a demo starts with: the marker, two length-prefixed names and the session
 * text.
 */
#include "replay/demo_header.h"

#include <cstdio>

namespace replay {
namespace {

std::string LengthAndName(const std::string& name)
{
    const std::string stored = name.substr(0, DemoHeader::kMaxNameLength);
    char length[8];
    // "%.2d" pads the length to two digits: a seven-character name gets "07".
    std::snprintf(length, sizeof length, "%.2d", static_cast<int>(stored.size()));
    return length + stored;
}

} // namespace

std::string DemoHeader::Format() const
{
    return std::string(1, kMarker) + LengthAndName(hostName) + LengthAndName(clientName) + session.Text();
}

} // namespace replay
