/*
 * Shortens the looked-up IP text for the "IP" message and marks any cut with an ellipsis.
 */
#include "launcher/ip_message.h"

#include "platform/windows_text.h"

namespace launcher {

std::string IpMessageText(std::string_view ip)
{
    std::string shown = platform::CutToCharacters(ip, kShownIpCharacters);
    if (shown.size() < ip.size())
        shown += "...";
    return shown;
}

} // namespace launcher
