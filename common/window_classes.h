#pragma once

#include "platform/window.h"

#include <optional>
#include <string_view>

// Which Windows program registers which window class. Under Wine a program's
// windows show its file name on X, never the class (platform/window.h), so a
// lookup by class also needs the program.
namespace common {

// The file name of the program whose windows have the class (compared
// ignoring ASCII case): "Fifa07.exe" for "Fifa 07Class"; none for a class of
// a program the suite does not know.
std::optional<std::string_view> ProgramOfWindowClass(std::string_view windowClass);

// The topmost window with the class, or the Wine form of that class, and the
// title; see platform::FindWindow.
std::optional<platform::WindowHandle> FindWindowOfClass(std::string_view windowClass, std::string_view title);

} // namespace common
