#pragma once

#include <optional>
#include <string_view>

namespace launcher {

// The command-line switches, in the order they are compared; each runs one
// handler of the main window as if its item had been clicked.
enum class LauncherSwitch { Vennick, Quaylet11, Quaylet15, ReelwickRecorder, Pingrove, IP, DirectIP };

// The switch that the first command-line argument names: the whole argument,
// compared exactly (case counts); none for anything else.
std::optional<LauncherSwitch> MatchSwitch(std::string_view firstArgument);

} // namespace launcher
