#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

// The most of the looked-up IP text that the "IP" message shows: a line's
// worth, so the box is laid out at once whatever the page put between its
// markers. The address itself, IPv6 included, fits.
inline constexpr std::size_t kShownIpCharacters = 64;

// The message's text: the IP text as the page gave it (its form is not
// checked), cut to kShownIpCharacters characters, with "..." where more
// was left out.
std::string IpMessageText(std::string_view ip);

} // namespace launcher
