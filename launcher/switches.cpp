/*
 * Maps the first command-line argument to a launcher switch by walking a fixed table of exact
 * texts; the first equal entry is returned and anything else gives none.
 */
#include "launcher/switches.h"

#include <utility>

namespace launcher {
namespace {

constexpr std::pair<std::string_view, LauncherSwitch> kSwitches[] = {
    { "-Vennick", LauncherSwitch::Vennick },
    { "-Quaylet1.1", LauncherSwitch::Quaylet11 },
    { "-Quaylet1.5", LauncherSwitch::Quaylet15 },
    { "-ReelwickRecorder", LauncherSwitch::ReelwickRecorder },
    { "-Pingrove", LauncherSwitch::Pingrove },
    { "-IP", LauncherSwitch::IP },
    { "-DirectIP", LauncherSwitch::DirectIP },
};

} // namespace

std::optional<LauncherSwitch> MatchSwitch(std::string_view firstArgument)
{
    for (const auto& [text, which] : kSwitches) {
        // The compare is whole-string and case-sensitive, so "-ip" or "-IP2" matches nothing.
        if (firstArgument == text)
            return which;
    }
    return std::nullopt;
}

} // namespace launcher
